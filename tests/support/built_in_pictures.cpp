// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "support/built_in_pictures.h"

#include <QFile>

#include <stdexcept>

#include "platform/pictures/bitmap.h"
#include "platform/pictures/jpeg_image.h"

// Reads files compiled in under Qt resource paths and decodes the window's two pictures with the
// component layer's own decoders. Background and TargetPicture each decode inside a function-local
// static, so the work happens on the first call and later calls return a reference to the same
// image.
std::vector<std::uint8_t> ResourceBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("no resource " + path.toStdString());
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}

const QImage& Background() {
  static const QImage image = [] {
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(ResourceBytes(":/window/background.jpg"));
    return jpeg.Image();
  }();
  return image;
}

const QImage& TargetPicture() {
  static const QImage image = [] {
    TBitmap bitmap;
    bitmap.LoadFromBytes(ResourceBytes(":/window/target.bmp"));
    return bitmap.Image();
  }();
  return image;
}
