// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// What the game's window draws: the background, the window's own colour around it, the
// targets with their key colour, the title and the score in pure red, only what changed on a
// repaint, and the slider's tick marks.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QSize>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

// Internal: the controls' boxes in Qt's terms, converted as the platform converts them.
#include "platform/ground/qt_convert_internal.h"
#include "platform/loading/form_reader.h"
#include "support/built_in_pictures.h"
#include "support/game_window.h"
#include "support/picture_files.h"
#include "support/slider_layout.h"
#include "support/target_drawing.h"
#include "support/test_form.h"
#include "support/window_pixels.h"

namespace {

TEST(Drawing, BackgroundIsDrawnPixelForPixelAtTheTopLeft) {
  GameWindow game;
  ASSERT_EQ(Background().size(), QSize(352, 288));
  // The title lies over the background before Start.
  game.form().Label2->SetVisible(false);
  const QImage shown = Grab(game.form());
  ASSERT_EQ(shown.size(), QSize(352, 325));
  ExpectShows(shown, {0, 0}, Background());
}

TEST(Drawing, AreaOutsideThePicturesAndControlsHasTheButtonColour) {
  GameWindow game;
  const QImage shown = Grab(game.form());
  // Between the Start button and the slider, from the row just below the background picture
  // (its box is a pixel taller than the picture), and right of the slider.
  for (const QRect& gap : {QRect(75, 288, 5, 24), QRect(350, 289, 2, 36)}) {
    EXPECT_EQ(CountPixels(shown, gap, ButtonColour()), gap.width() * gap.height())
        << gap.x() << ", " << gap.y();
  }
}

TEST(Drawing, OpaqueLabelFillsItsBoxWithTheWindowColour) {
  GameWindow game;
  TLabel* label = game.form().Label3;
  // Over the background, so the fill has something to hide.
  label->SetBounds(100, 20, label->Width(), label->Height());
  const QRect box = ToQRect(label->BoundsRect());
  ASSERT_LT(CountPixels(Background(), box, ButtonColour()), box.width() * box.height() / 20);
  const QImage shown = Grab(game.form());
  // Letters cover less than half of the box; the rest is the fill.
  EXPECT_GT(CountPixels(shown, box, ButtonColour()), box.width() * box.height() / 2);
}

TEST(Drawing, ShownTargetIsItsPictureScaledWithItsKeyColourAndStripShowingTheBackground) {
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    GameWindow game;
    game.form().Label2->SetVisible(false);
    TImage* target = game.Target(slot);
    // The composite must have both drawn and see-through pixels, or the check proves little.
    const QSize drawing = TargetDrawingSize(target->BoundsRect());
    int see_through = 0;
    for (int y = 0; y < drawing.height(); ++y) {
      for (int x = 0; x < drawing.width(); ++x) {
        see_through += TargetTransparentAt(target->BoundsRect(), x, y);
      }
    }
    ASSERT_GT(see_through, 100);
    ASSERT_LT(see_through, drawing.width() * drawing.height() - 100);
    target->SetVisible(true);
    const QImage shown = Grab(game.form());
    ExpectShows(shown, {target->Left(), target->Top()}, ExpectedTargetBox(target->BoundsRect()));
  }
}

TEST(Drawing, FiveTargetsShareOnePictureAndItsTransparentFormYetAllDrawAtOnce) {
  GameWindow game;
  game.form().Label2->SetVisible(false);
  for (int slot = 0; slot < 5; ++slot) game.Target(slot)->SetVisible(true);
  const QImage shown = Grab(game.form());
  TGraphic* const first = game.Target(0)->Picture();
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    TImage* target = game.Target(slot);
    ExpectShows(shown, {target->Left(), target->Top()}, ExpectedTargetBox(target->BoundsRect()));
    TGraphic* const picture = target->Picture();
    if (slot == 0) continue;
    EXPECT_NE(picture, first);
    EXPECT_EQ(picture->Image().constBits(), first->Image().constBits());
    EXPECT_EQ(picture->TransparentImage().constBits(), first->TransparentImage().constBits());
  }
}

// Records the area of every paint the window gets.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget* window) : window_(window) { window_->installEventFilter(this); }
  ~PaintRecorder() override { window_->removeEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }

 private:
  QWidget* window_;
};

TEST(Drawing, ShowingOrHidingATargetRepaintsOnlyItsBox) {
  GameWindow game;
  QWidget* window = game.form().Handle();
  // The first paint of the whole window goes by first.
  PaintRecorder recorder(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 3000));
  QCoreApplication::processEvents();
  TImage* target = game.Target(2);
  const QRegion box(ToQRect(target->BoundsRect()));
  for (bool visible : {true, false}) {
    SCOPED_TRACE(visible);
    recorder.painted = QRegion();
    target->SetVisible(visible);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 3000));
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.painted, box)
        << "painted " << recorder.painted.boundingRect().x() << ", "
        << recorder.painted.boundingRect().y() << " " << recorder.painted.boundingRect().width()
        << " x " << recorder.painted.boundingRect().height();
  }
}

TEST(Drawing, TitleIsPureRedBeforeStartAndGoesAtStart) {
  GameWindow game;
  const QRect title = ToQRect(game.form().Label2->BoundsRect());
  EXPECT_GT(CountPixels(Grab(game.form()), title, kPureRed), 20);
  game.PressStart();
  const QImage shown = Grab(game.form());
  ExpectShows(shown, title.topLeft(), Background().copy(title));
}

TEST(Drawing, ScoreIsPureRedAfterAHit) {
  GameWindow game;
  game.PressStart();
  const QRect before = ToQRect(game.form().Label1->BoundsRect());
  EXPECT_EQ(CountPixels(Grab(game.form()), before, kPureRed),
            CountPixels(Background(), before, kPureRed));
  ArrangeNextTick(0, 1);
  game.Tick();
  game.ClickTarget(0);
  ASSERT_EQ(game.form().Label1->Caption(), "1");
  const QRect score = ToQRect(game.form().Label1->BoundsRect());
  EXPECT_GT(CountPixels(Grab(game.form()), score, kPureRed),
            CountPixels(Background(), score, kPureRed) + 10);
}

TEST(Drawing, TitleIsDrawnOverTheTargetBeneathIt) {
  GameWindow game;
  const TRect target_box = game.form().Image1->BoundsRect();
  const QRect overlap = ToQRect(game.form().Label2->BoundsRect()) & ToQRect(target_box);
  ASSERT_FALSE(overlap.isEmpty());
  const QImage title_only = Grab(game.form());
  game.form().Image1->SetVisible(true);
  const QImage both = Grab(game.form());
  const QImage target = ExpectedTargetBox(target_box);
  int ink_over_target = 0;
  int target_beside_ink = 0;
  for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
    for (int x = overlap.left(); x <= overlap.right(); ++x) {
      const QRgb alone = Opaque(title_only.pixel(x, y));
      const QRgb beneath = Opaque(target.pixel(x - target_box.left, y - target_box.top));
      const QRgb got = Opaque(both.pixel(x, y));
      if (alone == kPureRed) {
        EXPECT_EQ(got, kPureRed) << x << ", " << y;
        ink_over_target += beneath != kPureRed;
      } else if (alone == Opaque(Background().pixel(x, y))) {
        // No ink here: the target shows (a faint letter edge may tint it a little).
        EXPECT_LE(std::abs(qRed(got) - qRed(beneath)), 8) << x << ", " << y;
        EXPECT_LE(std::abs(qGreen(got) - qGreen(beneath)), 8) << x << ", " << y;
        EXPECT_LE(std::abs(qBlue(got) - qBlue(beneath)), 8) << x << ", " << y;
        target_beside_ink += beneath != alone;
      }
    }
  }
  EXPECT_GT(ink_over_target, 10);
  EXPECT_GT(target_beside_ink, 10);
}

// ---- The slider's tick marks ----

// The colour the desktop style draws a slider's tick marks in: a plain slider, tall enough
// that nothing is cut, drawn by the style alone.
QRgb StyleTickColour() {
  QSlider plain(Qt::Horizontal);
  plain.setRange(0, 4);
  plain.setTickPosition(QSlider::TicksBelow);
  plain.setTickInterval(1);
  plain.resize(270, 60);
  QImage drawn(plain.size(), QImage::Format_RGB32);
  plain.render(&drawn);
  const QStyleOptionSlider options = SliderOptions(plain);
  const QRect thumb =
      plain.style()->subControlRect(QStyle::CC_Slider, &options, QStyle::SC_SliderHandle, &plain);
  // Below the thumb only the ticks are drawn; the first tick lies at the left end.
  const QRgb ground = Opaque(drawn.pixel(0, drawn.height() - 1));
  for (int y = thumb.bottom() + 1; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if (Opaque(drawn.pixel(x, y)) != ground) return Opaque(drawn.pixel(x, y));
    }
  }
  throw std::logic_error("the style drew no tick marks");
}

// The columns of `row` in `shown` that have the tick colour, from `left` to `right`.
std::vector<int> TickColumns(const QImage& shown, int row, int left, int right) {
  std::vector<int> columns;
  const QRgb tick = StyleTickColour();
  for (int x = left; x <= right; ++x) {
    if (Opaque(shown.pixel(x, row)) == tick) columns.push_back(x);
  }
  return columns;
}

// The row of `shown`, from `top` down, with the most pixels in the tick colour between `left`
// and `right`.
int TickRow(const QImage& shown, int top, int left, int right) {
  int best = -1;
  std::size_t most = 0;
  for (int y = top; y < shown.height(); ++y) {
    const std::size_t count = TickColumns(shown, y, left, right).size();
    if (count > most) {
      most = count;
      best = y;
    }
  }
  return best;
}

TEST(TickMarks, GameSliderShowsABandOfTicksInViewDirectlyBelowTheThumb) {
  GameWindow game;
  const QRect thumb = ThumbInWindow(*static_cast<QSlider*>(game.form().TrackBar1->Handle()));
  const QImage shown = Grab(game.form());
  // Ticks at every value from 500 to 1000 over the channel: one band from the first value's
  // centre to the last's.
  const int first = 80 + thumb.width() / 2;
  const int last = 80 + 270 - thumb.width() / 2 - 1;
  const int row = TickRow(shown, thumb.bottom() + 1, first, last);
  ASSERT_GE(row, 0) << "no tick marks in view";
  EXPECT_LE(row, thumb.bottom() + 6);
  EXPECT_GE(TickColumns(shown, row, first - 1, last + 1).size(), std::size_t(last - first));
}

TEST(TickMarks, SliderDrawsOneTickPerFrequencyStepBelowTheThumb) {
  const struct { int max, frequency, ticks; } cases[] = {{4, 1, 5}, {8, 2, 5}, {4, 4, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("0 to " + std::to_string(c.max) + " by " + std::to_string(c.frequency));
    // One slider cut by the client area as the game's is.
    const std::string description =
        "object Test: TTestForm\n"
        "  BorderStyle = bsSingle\n"
        "  ClientWidth = 270\n"
        "  ClientHeight = 37\n"
        "  object Slider: TTrackBar\n"
        "    Width = 270\n"
        "    Height = 41\n"
        "    Max = " +
        std::to_string(c.max) + "\n" + "    Frequency = " + std::to_string(c.frequency) + "\n" +
        "  end\n"
        "end\n";
    TTestForm form(nullptr);
    ReadFormDescription(form, description, "test.txt", PicturesOf({}));
    form.Show();
    const QImage shown = Grab(form);
    const QRect thumb = ThumbInWindow(*form.Handle()->findChild<QSlider*>());
    const int row = TickRow(shown, thumb.bottom() + 1, 0, 269);
    ASSERT_GE(row, 0) << "no tick marks in view";
    EXPECT_LE(row, thumb.bottom() + 6);
    // Each tick is a short line of one or two columns.
    std::vector<int> columns = TickColumns(shown, row, 0, 269);
    int lines = 0;
    for (std::size_t i = 0; i < columns.size(); ++i)
      lines += i == 0 || columns[i] > columns[i - 1] + 2;
    EXPECT_EQ(lines, c.ticks);
  }
}

}  // namespace
