// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/loading/form_reader.h"

// `image` as the bytes of a bitmap file.
std::vector<std::uint8_t> BitmapFile(const QImage& image);

// Picture files by name for a description; any other name fails as a missing file does.
PictureLoader PicturesOf(std::map<std::string, std::vector<std::uint8_t>> files);
