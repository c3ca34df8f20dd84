// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/pictures/graphic.h"

#include <QImage>

#include "platform/pictures/picture_drawing_internal.h"

TGraphic::TGraphic() : transparent_(std::make_shared<QImage>()) {}

TGraphic::~TGraphic() = default;

const QImage& TGraphic::TransparentImage() {
  // Fills the shared object in place, so clones made earlier find the result too.
  if (transparent_->isNull()) *transparent_ = WithTransparentColour(Image());
  return *transparent_;
}

void TGraphic::ShareTransparentImage(const TGraphic& other) { transparent_ = other.transparent_; }

// Allocates a new object instead of clearing the shared one, which clones still showing the old
// pixels go on using.
void TGraphic::PixelsReplaced() { transparent_ = std::make_shared<QImage>(); }
