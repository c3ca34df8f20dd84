// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// The bytes of a file compiled into the program (a Qt resource path such as
// ":/window/background.jpg"); throws if there is none.
std::vector<std::uint8_t> ResourceBytes(const QString& path);

// The background as the component layer's JPEG decoder decodes it.
const QImage& Background();
// The target picture, unscaled.
const QImage& TargetPicture();

// `pixel` with its alpha ignored, for comparing colours of images of different formats.
inline QRgb Opaque(QRgb pixel) { return pixel | 0xFF000000u; }
