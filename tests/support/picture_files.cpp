// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "support/picture_files.h"

#include <QBuffer>
#include <QByteArray>

#include <stdexcept>
#include <utility>

// Turns images into bitmap bytes in memory and serves such bytes by name, so a description's
// pictures need no files on disk. The returned loader owns its map, and throws for a name it
// lacks.
std::vector<std::uint8_t> BitmapFile(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "BMP")) throw std::runtime_error("cannot write a bitmap");
  return {bytes.begin(), bytes.end()};
}

PictureLoader PicturesOf(std::map<std::string, std::vector<std::uint8_t>> files) {
  return [files = std::move(files)](const std::string& name) {
    auto it = files.find(name);
    if (it == files.end()) throw std::runtime_error("no file " + name);
    return it->second;
  };
}
