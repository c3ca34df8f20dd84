// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "support/slider_layout.h"

#include <QStyle>

// Rebuilds from a slider's public getters the options its style needs, then asks the style where
// the thumb lies, so tests can aim at it under whatever style is set.
QStyleOptionSlider SliderOptions(const QSlider& slider) {
  QStyleOptionSlider options;
  options.initFrom(&slider);
  options.subControls = QStyle::SC_All;
  options.orientation = slider.orientation();
  if (slider.orientation() == Qt::Horizontal) options.state |= QStyle::State_Horizontal;
  options.minimum = slider.minimum();
  options.maximum = slider.maximum();
  // Position and value differ during a drag with tracking off; the thumb is drawn at the position.
  options.sliderPosition = slider.sliderPosition();
  options.sliderValue = slider.value();
  options.singleStep = slider.singleStep();
  options.pageStep = slider.pageStep();
  options.tickPosition = slider.tickPosition();
  options.tickInterval = slider.tickInterval();
  options.upsideDown = slider.invertedAppearance();
  return options;
}

QRect ThumbInWindow(const QSlider& slider) {
  const QStyleOptionSlider options = SliderOptions(slider);
  return slider.style()
      ->subControlRect(QStyle::CC_Slider, &options, QStyle::SC_SliderHandle, &slider)
      .translated(slider.pos());
}
