// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/track_bar.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

#include "platform/ground/dispatch.h"
#include "platform/properties/property_table.h"
#include "platform/properties/property_value.h"

namespace {

constexpr int kLineSize = 1;
constexpr int kPageSize = 2;
constexpr int kThumbLength = 20;

// Keeps the slider's feel the same under every desktop style: a left click in the channel
// pages towards the click (it never jumps there), the thumb has a fixed length, and the tick
// marks lie just below the thumb.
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
  // Styles draw tick marks below the channel at the control's bottom edge, which the window
  // may cut off. They are drawn by the style as ever, then moved up to lie just below the thumb.
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_Slider || slider == nullptr || slider->orientation != Qt::Horizontal ||
        slider->tickPosition != QSlider::TicksBelow ||
        !(slider->subControls & SC_SliderTickmarks)) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    QStyleOptionSlider rest = *slider;
    rest.subControls &= ~SC_SliderTickmarks;
    QStyleOptionSlider ticks = *slider;
    ticks.subControls = SC_SliderTickmarks;
    const QImage marks = TickMarks(ticks, widget, painter->device()->devicePixelRatioF());
    const int top = TopInkRow(marks);
    if (top >= 0) {
      const QRect thumb = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
      painter->drawImage(QPointF(slider->rect.x(), thumb.bottom() + 2 - top), marks);
    }
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
  }

 private:
  // The control's tick marks alone, on a transparent image the size of the control.
  QImage TickMarks(const QStyleOptionSlider& ticks, const QWidget* widget, qreal ratio) const {
    QImage image((QSizeF(ticks.rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QStyleOptionSlider at_origin = ticks;
    at_origin.rect.moveTo(0, 0);
    QPainter painter(&image);
    QProxyStyle::drawComplexControl(CC_Slider, &at_origin, &painter, widget);
    return image;
  }

  // The first row, in the image's device-independent pixels, with anything drawn; -1 if none.
  static int TopInkRow(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(line[x]) != 0) return static_cast<int>(y / image.devicePixelRatio());
      }
    }
    return -1;
  }
};

// The slider's keys as on a common-controls slider: Up and Page Up step towards the minimum,
// Down and Page Down towards the maximum (Qt steps a horizontal slider the other way). Left,
// Right, Home and End already move as there.
class TrackBarSlider : public QSlider {
 public:
  explicit TrackBarSlider(TTrackBar& owner) : QSlider(Qt::Horizontal), owner_(owner) {}

  TTrackBar& Owner() const { return owner_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const SliderAction action = CommonControlsAction(event->key());
    if (action == SliderNoAction) {
      QSlider::keyPressEvent(event);
      return;
    }
    triggerAction(action);
    event->accept();
  }

 private:
  static SliderAction CommonControlsAction(int key) {
    switch (key) {
      case Qt::Key_Up:
        return SliderSingleStepSub;
      case Qt::Key_Down:
        return SliderSingleStepAdd;
      case Qt::Key_PageUp:
        return SliderPageStepSub;
      case Qt::Key_PageDown:
        return SliderPageStepAdd;
      default:
        return SliderNoAction;
    }
  }

  TTrackBar& owner_;
};

}  // namespace

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner, new TrackBarSlider(*this)) {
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
  // An assistive tool sets the value itself, without a slider action; the program's own
  // settings are made with the slider's signals blocked.
  QObject::connect(slider, &QSlider::valueChanged, [this](int value) {
    if (value != position_) Scrolled();
  });
}

QSlider* TTrackBar::Slider() const { return static_cast<QSlider*>(Handle()); }

int TTrackBar::Min() const { return Slider()->minimum(); }
int TTrackBar::Max() const { return Slider()->maximum(); }
int TTrackBar::Frequency() const { return Slider()->tickInterval(); }

void TTrackBar::SetMin(int min) {
  const QSignalBlocker program_setting(Slider());
  Slider()->setMinimum(min);
  position_ = Slider()->value();
}

void TTrackBar::SetMax(int max) {
  const QSignalBlocker program_setting(Slider());
  Slider()->setMaximum(max);
  position_ = Slider()->value();
}

void TTrackBar::SetPosition(int position) {
  const QSignalBlocker program_setting(Slider());
  Slider()->setValue(position);
  position_ = Slider()->value();
}

void TTrackBar::SetPositionFromTool(double value) {
  if (std::isnan(value)) return;
  const double held = std::clamp(value, static_cast<double>(Min()), static_cast<double>(Max()));
  // The slider's own signal tells of the move, as for any value set from outside the program.
  Slider()->setValue(static_cast<int>(std::round(held)));
}

TTrackBar* TTrackBar::OfHandle(QObject* handle) {
  auto* slider = dynamic_cast<TrackBarSlider*>(handle);
  return slider != nullptr ? &slider->Owner() : nullptr;
}

void TTrackBar::SetFrequency(int frequency) { Slider()->setTickInterval(frequency); }

void TTrackBar::Scrolled() {
  position_ = Slider()->sliderPosition();
  Dispatch(OnChange, this);
}

const PropertyTable& TTrackBar::Properties() const {
  static const PropertyTable properties = PropertyTable::Of<TTrackBar>(
      TWinControl::Properties(),
      {
          {"Min", SetWith(&TTrackBar::SetMin, &PropertyValue::AsInt)},
          {"Max", SetWith(&TTrackBar::SetMax, &PropertyValue::AsInt)},
          {"Position", SetWith(&TTrackBar::SetPosition, &PropertyValue::AsInt)},
          {"Frequency", SetWith(&TTrackBar::SetFrequency, &PropertyValue::AsInt)},
          {"OnChange", StoreWith(&TTrackBar::OnChange, &PropertyValue::AsHandler)},
      });
  return properties;
}
