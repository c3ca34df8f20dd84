// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/image.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QTransform>

#include "platform/pictures/picture_drawing_internal.h"
#include "platform/properties/property_table.h"
#include "platform/properties/property_value.h"

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {}

TImage::~TImage() = default;

void TImage::SetPicture(std::unique_ptr<TGraphic> picture) {
  picture_ = std::move(picture);
  // Paint compares only sizes, so a new picture as large as the old one would otherwise still show
  // the old pixels.
  drawn_.reset();
  Invalidate();
}

void TImage::SetProportional(bool proportional) {
  proportional_ = proportional;
  drawn_.reset();
  Invalidate();
}

void TImage::SetTransparent(bool transparent) {
  transparent_ = transparent;
  // Transparency changes the pixels but not the size, so Paint would not notice it by itself.
  drawn_.reset();
  Invalidate();
}

void TImage::Paint(QPainter& painter) {
  if (picture_ == nullptr || picture_->Width() <= 0 || picture_->Height() <= 0) return;
  const TRect place =
      PictureRect(picture_->Width(), picture_->Height(), {0, 0, Width(), Height()}, proportional_);
  // Drawn at the device's resolution from the picture's own pixels, so that at a device pixel
  // ratio above 1 a picture larger than its place shows its detail.
  const QTransform to_device = painter.deviceTransform();
  const QRect device = DevicePixels(to_device, place);
  if (device.isEmpty()) return;
  if (drawn_ == nullptr || drawn_->size() != device.size()) {
    // The transparent colour is taken from the unscaled picture; the mask scales with it, kept
    // sharp.
    QImage picture = transparent_ ? picture_->TransparentImage() : picture_->Image();
    if (picture.isNull()) return;
    if (picture.size() != device.size()) {
      picture = transparent_ ? ScaleNearest(picture, device.width(), device.height())
                             : ScaleToDevice(picture, device.width(), device.height());
    }
    drawn_ = std::make_unique<QImage>(std::move(picture));
  }
  const qreal ratio = painter.device()->devicePixelRatioF();
  drawn_->setDevicePixelRatio(ratio);
  painter.drawImage(to_device.inverted().map(QPointF(device.topLeft())), *drawn_);
}

const PropertyTable& TImage::Properties() const {
  static const PropertyTable properties = PropertyTable::Of<TImage>(
      TGraphicControl::Properties(),
      {
          {"Picture.Data", SetWith(&TImage::SetPicture, &PropertyValue::AsPicture)},
          {"Proportional", SetWith(&TImage::SetProportional, &PropertyValue::AsBool)},
          {"Transparent", SetWith(&TImage::SetTransparent, &PropertyValue::AsBool)},
      });
  return properties;
}
