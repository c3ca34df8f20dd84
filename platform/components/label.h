// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "platform/components/graphic_control.h"
#include "platform/ground/color.h"
#include "platform/ground/font.h"

// A line of text on the form, drawn left-aligned at the top-left of its box. With AutoSize
// (the default) the box follows the text: the left edge stays and the box grows to the right.
// A transparent label lets what lies beneath show around its letters; an opaque one fills its
// box with its colour (the form's colour unless set).
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  // The form's font while ParentFont is set; setting a font of its own clears ParentFont.
  const TFont& Font() const;
  void SetFont(const TFont& font);
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool parent_font);

  // The form's colour while ParentColor is set; setting a colour of its own clears it.
  TColor Color() const;
  void SetColor(TColor color);

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size);

  void Paint(QPainter& painter) override;
  void Loaded() override;
  const PropertyTable& Properties() const override;

 private:
  // Fits the box to the text (an empty caption measures as one space).
  void AdjustSize();

  std::string caption_;
  TFont font_;
  bool parent_font_ = true;
  TColor color_ = clBtnFace;
  bool parent_color_ = true;
  bool transparent_ = false;
  bool auto_size_ = true;
};
