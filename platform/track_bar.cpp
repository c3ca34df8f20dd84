// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/track_bar.h"

#include <QProxyStyle>
#include <QSlider>

#include "platform/application.h"

namespace {

constexpr int kLineSize = 1;
constexpr int kPageSize = 2;
constexpr int kThumbLength = 20;

// Keeps the slider's feel the same under every desktop style: a left click in the channel
// pages towards the click (it never jumps there), and the thumb has a fixed length.
class TrackBarStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_Slider_PageSetButtons) return Qt::LeftButton;
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::NoButton;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_SliderLength) return kThumbLength;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner, new QSlider(Qt::Horizontal)) {
  QSlider* slider = Slider();
  auto* style = new TrackBarStyle;
  style->setParent(slider);
  slider->setStyle(style);
  slider->setRange(0, 10);
  slider->setSingleStep(kLineSize);
  slider->setPageStep(kPageSize);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
  // Every user action arrives here with the slider position already moved, before Qt
  // propagates the value: that is the scroll notification.
  QObject::connect(slider, &QSlider::actionTriggered, [this](int) { Scrolled(); });
  // The end of a drag is a notification of its own.
  QObject::connect(slider, &QSlider::sliderReleased, [this] { Scrolled(); });
}

QSlider* TTrackBar::Slider() const { return static_cast<QSlider*>(Handle()); }

int TTrackBar::Min() const { return Slider()->minimum(); }
int TTrackBar::Max() const { return Slider()->maximum(); }
int TTrackBar::Frequency() const { return Slider()->tickInterval(); }

void TTrackBar::SetMin(int min) {
  Slider()->setMinimum(min);
  position_ = Slider()->value();
}

void TTrackBar::SetMax(int max) {
  Slider()->setMaximum(max);
  position_ = Slider()->value();
}

void TTrackBar::SetPosition(int position) {
  Slider()->setValue(position);
  position_ = Slider()->value();
}

void TTrackBar::SetFrequency(int frequency) { Slider()->setTickInterval(frequency); }

void TTrackBar::Scrolled() {
  position_ = Slider()->sliderPosition();
  if (!Loading()) Application->Dispatch(OnChange, this);
}
