// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>

#include "platform/components/graphic_control.h"
#include "platform/pictures/graphic.h"

class QImage;

// A picture on the form. The picture is drawn at its own size anchored at the top-left,
// scaled down to fit (aspect kept) only when Proportional is set and it is larger than the
// box; with Transparent set, pixels of the picture's bottom-left colour are left undrawn.
// The whole box takes clicks, transparent parts included.
class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TGraphic* Picture() const { return picture_.get(); }
  void SetPicture(std::unique_ptr<TGraphic> picture);

  bool Proportional() const { return proportional_; }
  void SetProportional(bool proportional);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);

  void Paint(QPainter& painter) override;
  const PropertyTable& Properties() const override;

 private:
  std::unique_ptr<TGraphic> picture_;
  bool proportional_ = false;
  bool transparent_ = false;
  // The picture as last drawn (scaled and masked), reused while nothing changed.
  std::unique_ptr<QImage> drawn_;
};
