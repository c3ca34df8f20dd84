// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The game's window as the player sees and uses it: its frame, what it draws, where clicks
// go, and the keyboard.

#include <gtest/gtest.h>
#include <jerror.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPaintEvent>
#include <QPalette>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game_rules.h"
#include "platform/description/form_reader.h"
#include "platform/pictures/bitmap.h"
#include "platform/pictures/jpeg_image.h"
#include "support/built_in_pictures.h"
#include "support/game_window.h"
#include "support/picture_files.h"
#include "support/reported_errors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr QRgb kPureRed = qRgb(255, 0, 0);


// What the window shows now, one image pixel per window pixel.
QImage Grab(const TForm& form) {
  const QPixmap pixmap = form.Handle()->grab();
  EXPECT_EQ(pixmap.devicePixelRatio(), 1.0);
  return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb ButtonColour() { return Opaque(QApplication::palette().color(QPalette::Button).rgb()); }

QRect ToQRect(const TRect& r) { return QRect(r.left, r.top, r.width, r.height); }

// Whether the target picture leaves the point (x, y) of a target's 39 x 57 drawing undrawn.
bool TargetTransparentAt(int x, int y) {
  const QImage& picture = TargetPicture();
  const QRgb key = Opaque(picture.pixel(0, picture.height() - 1));
  return Opaque(picture.pixel(x * 152 / 39, y * 219 / 57)) == key;
}

// What a shown target's box should show: the picture mapped nearest-neighbour into 39 x 57 at
// the top-left, the background where the picture has its key colour and in the two columns
// to the right of the picture.
QImage ExpectedTargetBox(const TRect& box) {
  const QImage& picture = TargetPicture();
  QImage expected(box.width, box.height, QImage::Format_RGB32);
  for (int y = 0; y < box.height; ++y) {
    for (int x = 0; x < box.width; ++x) {
      const QRgb under = Opaque(Background().pixel(box.left + x, box.top + y));
      const bool drawn = x < 39 && !TargetTransparentAt(x, y);
      expected.setPixel(x, y, drawn ? Opaque(picture.pixel(x * 152 / 39, y * 219 / 57)) : under);
    }
  }
  return expected;
}

// Expects `got` to show `expected` with its top-left at `at`, pixel for pixel.
void ExpectShows(const QImage& got, QPoint at, const QImage& expected) {
  int wrong = 0;
  std::string first;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb g = Opaque(got.pixel(at.x() + x, at.y() + y));
      const QRgb e = Opaque(expected.pixel(x, y));
      if (g == e) continue;
      if (wrong++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d) is %08x, expected %08x", at.x() + x, at.y() + y,
                      g, e);
        first = text;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel " << first;
}

int CountPixels(const QImage& image, const QRect& area, QRgb colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += Opaque(image.pixel(x, y)) == colour;
  }
  return count;
}

// A form of its own for descriptions written here.
class TTestForm : public TForm {
 public:
  using TForm::TForm;
  const FormBindings& Bindings() const override {
    static const FormBindings kBindings{"TTestForm", {}, {}};
    return kBindings;
  }
};

// ---- The frame ----

TEST(Frame, WindowKeepsItsClientSizeAndCannotBeResized) {
  GameWindow game;
  QWidget* window = game.form().Handle();
  EXPECT_EQ(window->size(), QSize(352, 325));
  EXPECT_EQ(window->minimumSize(), QSize(352, 325));
  EXPECT_EQ(window->maximumSize(), QSize(352, 325));
  window->resize(500, 400);
  EXPECT_EQ(window->size(), QSize(352, 325));
}

TEST(Frame, TitleBarShowsTheCaptionWithSystemMenuAndMinimizeButNoMaximize) {
  GameWindow game;
  QWidget* window = game.form().Handle();
  EXPECT_EQ(window->windowTitle(), "Marrowtide");
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::Window);
  // The title bar's contents are told one by one, so that the desktop adds nothing of its own.
  const Qt::WindowFlags title_bar = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                    Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                                    Qt::WindowContextHelpButtonHint | Qt::WindowShadeButtonHint;
  EXPECT_EQ(flags & title_bar, Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                   Qt::WindowCloseButtonHint);
}

TEST(Frame, WindowCarriesTheProgramsSixteenColourIcon) {
  GameWindow game;
  const QIcon icon = game.form().Handle()->windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QImage picture = icon.pixmap(32, 32).toImage();
  EXPECT_EQ(picture.size(), QSize(32, 32));
  QFile file(":/window/icon.png");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QImage stored = QImage::fromData(file.readAll());
  EXPECT_EQ(stored.size(), QSize(32, 32));
  EXPECT_LE(stored.colorCount(), 16);
  EXPECT_GT(stored.colorCount(), 0);
  EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32),
            stored.convertToFormat(QImage::Format_ARGB32));
}

TEST(Frame, WindowIsCentredOnTheScreenWhenShown) {
  GameWindow game;
  ASSERT_TRUE(game.form().Showing());
  const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect window = game.form().Handle()->frameGeometry();
  EXPECT_EQ(window.topLeft(), QPoint(desktop.x() + (desktop.width() - window.width()) / 2,
                                     desktop.y() + (desktop.height() - window.height()) / 2));
  // Once exposed, it stays where it was put.
  QCoreApplication::processEvents();
  EXPECT_EQ(game.form().Handle()->frameGeometry(), window);
}

// ---- What the window draws ----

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
  // The composite must have both drawn and see-through pixels, or the check proves little.
  int see_through = 0;
  for (int y = 0; y < 57; ++y) {
    for (int x = 0; x < 39; ++x) see_through += TargetTransparentAt(x, y);
  }
  ASSERT_GT(see_through, 100);
  ASSERT_LT(see_through, 39 * 57 - 100);
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    GameWindow game;
    game.form().Label2->SetVisible(false);
    TImage* target = game.Target(slot);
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
  ClockReadingFor(0, 1);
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

// ---- Where clicks go ----

// The first point of a target's drawing, scanning from the centre row down, that is
// see-through (or drawn).
QPoint TargetPoint(bool see_through) {
  for (int y = 28; y < 57; ++y) {
    for (int x = 0; x < 39; ++x) {
      if (TargetTransparentAt(x, y) == see_through) return {x, y};
    }
  }
  throw std::logic_error("no such point");
}

struct ClickCase {
  const char* name;
  QPoint at;  // from the box's top-left
  bool hit;
};

TEST(Clicks, TargetTakesClicksAnywhereInItsBoxAndNowhereElse) {
  const ClickCase cases[] = {
      {"see-through pixel", TargetPoint(true), true},
      {"drawn pixel", TargetPoint(false), true},
      {"strip, first column", {39, 30}, true},
      {"strip, last column", {40, 30}, true},
      {"top-left corner", {0, 0}, true},
      {"bottom-right corner", {40, 56}, true},
      {"left of the box", {-1, 30}, false},
      {"right of the box", {41, 30}, false},
      {"above the box", {20, -1}, false},
      {"below the box", {20, 57}, false},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameWindow game;
    TImage* target = game.Target(2);
    target->SetVisible(true);
    game.ClickAt(target->Left() + c.at.x(), target->Top() + c.at.y());
    EXPECT_EQ(Score, c.hit ? 1 : 0);
    EXPECT_EQ(target->Visible(), !c.hit);
    EXPECT_EQ(game.form().Label1->Caption(), c.hit ? "1" : "");
  }
  EXPECT_TRUE(TakeReportedErrors().empty());
}

TEST(Clicks, TitleOverTheFirstTargetTakesItsClicksUntilHidden) {
  GameWindow game;
  TImage* target = game.form().Image1;
  const QRect overlap = ToQRect(game.form().Label2->BoundsRect()) & ToQRect(target->BoundsRect());
  ASSERT_FALSE(overlap.isEmpty());
  target->SetVisible(true);
  // The title was created later, so it lies on top; it has no handler.
  game.ClickAt(overlap.center().x(), overlap.center().y());
  EXPECT_EQ(Score, 0);
  EXPECT_TRUE(target->Visible());
  // A hidden title takes no clicks: the same point now hits the target.
  game.form().Label2->SetVisible(false);
  game.ClickAt(overlap.center().x(), overlap.center().y());
  EXPECT_EQ(Score, 1);
  EXPECT_FALSE(target->Visible());
}

// ---- The keyboard ----

TEST(Keyboard, StartButtonHasTheFocusWhenTheWindowOpens) {
  GameWindow game;
  EXPECT_EQ(game.form().Handle()->focusWidget(), game.form().Button1->Handle());
}

TEST(Keyboard, TabGoesBetweenStartAndTheSliderOnly) {
  GameWindow game;
  QWidget* window = game.form().Handle();
  QWidget* start = game.form().Button1->Handle();
  QWidget* slider = game.form().TrackBar1->Handle();
  EXPECT_FALSE(game.form().MediaPlayer1->CanFocus());
  const struct {
    Qt::Key key;
    QWidget* focused;
  } steps[] = {{Qt::Key_Tab, slider},
               {Qt::Key_Tab, start},
               {Qt::Key_Tab, slider},
               {Qt::Key_Backtab, start},
               {Qt::Key_Backtab, slider}};
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(step++);
    QTest::keyClick(window->focusWidget(), s.key);
    EXPECT_EQ(window->focusWidget(), s.focused);
  }
}

TEST(Keyboard, SliderKeysMoveByOneByTwoAndToTheEnds) {
  const struct {
    Qt::Key key;
    int position;
  } cases[] = {{Qt::Key_Left, 749},     {Qt::Key_Right, 751}, {Qt::Key_PageUp, 752},
               {Qt::Key_PageDown, 748}, {Qt::Key_Home, 500},  {Qt::Key_End, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    GameWindow game;
    TTrackBar* slider = game.form().TrackBar1;
    slider->SetPosition(750);
    QTest::keyClick(game.form().Handle()->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(game.form().Handle()->focusWidget(), slider->Handle());
    QTest::keyClick(slider->Handle(), c.key);
    EXPECT_EQ(slider->Position(), c.position);
    EXPECT_EQ(game.form().Timer1->Interval(), static_cast<unsigned>(c.position));
  }
}

// The style's layout of a slider's channel and thumb.
QStyleOptionSlider SliderOptions(const QSlider& slider) {
  QStyleOptionSlider options;
  options.initFrom(&slider);
  options.subControls = QStyle::SC_All;
  options.orientation = slider.orientation();
  if (slider.orientation() == Qt::Horizontal) options.state |= QStyle::State_Horizontal;
  options.minimum = slider.minimum();
  options.maximum = slider.maximum();
  options.sliderPosition = slider.sliderPosition();
  options.sliderValue = slider.value();
  options.singleStep = slider.singleStep();
  options.pageStep = slider.pageStep();
  options.tickPosition = slider.tickPosition();
  options.tickInterval = slider.tickInterval();
  options.upsideDown = slider.invertedAppearance();
  return options;
}

TEST(Keyboard, ClickInTheChannelBesideTheThumbMovesByTwoTowardsIt) {
  const struct {
    const char* name;
    bool right_of_thumb;
    int position;
  } cases[] = {{"left of the thumb", false, 748}, {"right of the thumb", true, 752}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameWindow game;
    TTrackBar* track_bar = game.form().TrackBar1;
    track_bar->SetPosition(750);
    auto* slider = static_cast<QSlider*>(track_bar->Handle());
    const QStyleOptionSlider options = SliderOptions(*slider);
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &options,
                                                         QStyle::SC_SliderGroove, slider);
    const QRect thumb = slider->style()->subControlRect(QStyle::CC_Slider, &options,
                                                        QStyle::SC_SliderHandle, slider);
    EXPECT_EQ(thumb.width(), 20);
    // Near the far end of the channel: a jump to the click would go much further.
    const QPoint at(c.right_of_thumb ? groove.right() - 2 : groove.left() + 2, groove.center().y());
    ASSERT_FALSE(thumb.contains(at));
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(track_bar->Position(), c.position);
    EXPECT_EQ(game.form().Timer1->Interval(), static_cast<unsigned>(c.position));
  }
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

// The slider's thumb in its window's coordinates.
QRect ThumbInWindow(const QSlider& slider) {
  const QStyleOptionSlider options = SliderOptions(slider);
  return slider.style()
      ->subControlRect(QStyle::CC_Slider, &options, QStyle::SC_SliderHandle, &slider)
      .translated(slider.pos());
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
  const struct {
    int max, frequency, ticks;
  } cases[] = {{4, 1, 5}, {8, 2, 5}, {4, 4, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("0 to " + std::to_string(c.max) + " by " + std::to_string(c.frequency));
    // One slider cut by the client area as the game's is.
    const std::string description = "object Test: TTestForm\n"
                                    "  BorderStyle = bsSingle\n"
                                    "  ClientWidth = 270\n"
                                    "  ClientHeight = 37\n"
                                    "  object Slider: TTrackBar\n"
                                    "    Width = 270\n"
                                    "    Height = 41\n"
                                    "    Max = " + std::to_string(c.max) + "\n" +
                                    "    Frequency = " + std::to_string(c.frequency) + "\n" +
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
    for (std::size_t i = 0; i < columns.size(); ++i) lines += i == 0 || columns[i] > columns[i - 1] + 2;
    EXPECT_EQ(lines, c.ticks);
  }
}

// ---- The score label ----

TEST(ScoreLabel, GrowsToTheRightWithEachDigit) {
  GameWindow game;
  TLabel* score = game.form().Label1;
  int width = score->Width();
  const int height = score->Height();
  for (const char* caption : {"1", "12", "123", "1234"}) {
    SCOPED_TRACE(caption);
    score->SetCaption(caption);
    EXPECT_EQ(score->Left(), 328);
    EXPECT_EQ(score->Top(), 264);
    EXPECT_GT(score->Width(), width);
    EXPECT_EQ(score->Height(), height);
    width = score->Width();
  }
}

TEST(ScoreLabel, LongScoreIsCutAtTheWindowEdgeOnOneLine) {
  GameWindow game;
  game.form().Label2->SetVisible(false);
  TLabel* score = game.form().Label1;
  const int height = score->Height();
  score->SetCaption("123456789");
  ASSERT_GT(score->Left() + score->Width(), 352);
  EXPECT_EQ(score->Height(), height);
  const QImage shown = Grab(game.form());
  ASSERT_EQ(shown.width(), 352);
  // Over the background only the label's one line changed, and it runs to the edge.
  const QRect line(328, 264, 352 - 328, height);
  int changed_at_edge = 0;
  for (int y = 0; y < 288; ++y) {
    for (int x = 0; x < 352; ++x) {
      if (Opaque(shown.pixel(x, y)) == Opaque(Background().pixel(x, y))) continue;
      EXPECT_TRUE(line.contains(x, y)) << "drawn at " << x << ", " << y;
      changed_at_edge += x >= 346;
    }
  }
  EXPECT_GT(changed_at_edge, 0);
  EXPECT_GT(CountPixels(shown, QRect(340, 264, 12, height), kPureRed), 0);
}

// ---- Fonts ----

TEST(Fonts, ClassicFaceFallsToLiberationSans) {
  EXPECT_EQ(QFontInfo(QFont("MS Sans Serif")).family().toStdString(), "Liberation Sans");
}

TEST(Fonts, LabelsComeCloseToTheirStoredSizes) {
  GameWindow game;
  // The stored sizes, measured with the classic face; the substitute's are within a few pixels.
  const struct {
    const char* name;
    TLabel* label;
    int width, height, width_slack;
  } cases[] = {{"speed caption", game.form().Label3, 63, 13, 2},
               {"empty score", game.form().Label1, 7, 24, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.label->Width(), c.width, c.width_slack);
    EXPECT_NEAR(c.label->Height(), c.height, 3);
  }
  // The title's height follows the face; its stored width belongs to the classic face's
  // letters, which no substitute matches closely.
  EXPECT_NEAR(game.form().Label2->Height(), 37, 1);
  // The speed caption stays inside the client area's last rows.
  EXPECT_LE(game.form().Label3->Top() + game.form().Label3->Height(), 325);
}

// The pure red pixels of the score drawn with `caption` at (left, 264), over the window's own
// colour.
int ScoreInk(GameWindow& game, const char* caption, int left) {
  game.form().back->SetVisible(false);
  game.form().Label2->SetVisible(false);
  TLabel* score = game.form().Label1;
  score->SetCaption(caption);
  score->SetBounds(left, score->Top(), score->Width(), score->Height());
  return CountPixels(Grab(game.form()), QRect(0, 0, 352, 325), kPureRed);
}

TEST(Fonts, TwoDigitScoresFitBeforeTheRightEdgeAndAThirdIsCut) {
  const struct {
    const char* caption;
    bool whole;
  } cases[] = {{"10", true}, {"48", true}, {"88", true}, {"99", true}, {"100", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    GameWindow game;
    const int in_view = ScoreInk(game, c.caption, 300);
    ASSERT_GT(in_view, 30);
    const int at_its_place = ScoreInk(game, c.caption, 328);
    if (c.whole) {
      EXPECT_EQ(at_its_place, in_view);
      EXPECT_LE(game.form().Label1->Left() + game.form().Label1->Width(), 352);
    } else {
      EXPECT_LT(at_its_place, in_view);
    }
  }
}

// ---- Pictures of forms written in the test ----




QRgb UnderColour(int x, int y) { return qRgb(x * 10, y * 20, 100); }

TEST(PictureForm, BitmapKeyColourIsItsUnscaledBottomLeftPixelWhateverTheColour) {
  const QRgb B = qRgb(0, 0, 255);  // the bottom-left colour
  const QRgb W = qRgb(255, 255, 255);
  const QRgb R = qRgb(200, 0, 0);
  const QRgb G = qRgb(0, 160, 0);
  const QRgb rows[4][4] = {{B, W, R, B}, {G, W, G, R}, {R, W, B, W}, {B, R, W, G}};
  QImage picture(4, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) picture.setPixel(x, y, rows[y][x]);
  }
  QImage under(24, 10, QImage::Format_RGB32);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 24; ++x) under.setPixel(x, y, UnderColour(x, y));
  }
  const char* description = R"(object Test: TTestForm
  BorderStyle = bsSingle
  ClientWidth = 24
  ClientHeight = 10
  object Under: TImage
    Width = 24
    Height = 10
    Picture.Data = TBitmap 'under.bmp'
  end
  object Natural: TImage
    Left = 2
    Top = 2
    Width = 4
    Height = 4
    Picture.Data = TBitmap 'picture.bmp'
    Transparent = True
  end
  object Halved: TImage
    Left = 10
    Top = 2
    Width = 2
    Height = 2
    Picture.Data = TBitmap 'picture.bmp'
    Proportional = True
    Transparent = True
  end
  object Solid: TImage
    Left = 16
    Top = 2
    Width = 4
    Height = 4
    Picture.Data = TBitmap 'picture.bmp'
  end
end
)";
  TTestForm form(nullptr);
  ReadFormDescription(
      form, description, "test.txt",
      PicturesOf({{"under.bmp", BitmapFile(under)}, {"picture.bmp", BitmapFile(picture)}}));
  form.Show();
  const QImage shown = Grab(form);
  ASSERT_EQ(shown.size(), QSize(24, 10));

  QImage natural(4, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x)
      natural.setPixel(x, y, rows[y][x] == B ? UnderColour(2 + x, 2 + y) : rows[y][x]);
  }
  ExpectShows(shown, {2, 2}, natural);
  // Halved takes source pixels (0, 0), (2, 0), (0, 2), (2, 2). Its own bottom-left is red, but
  // the key stays the picture's blue.
  QImage halved(2, 2, QImage::Format_RGB32);
  halved.setPixel(0, 0, UnderColour(10, 2));
  halved.setPixel(1, 0, R);
  halved.setPixel(0, 1, R);
  halved.setPixel(1, 1, UnderColour(11, 3));
  ExpectShows(shown, {10, 2}, halved);
  ExpectShows(shown, {16, 2}, picture);
}

// The background with its frame header naming a quantization table it never defines: the
// header reads, the pixels cannot be decoded.
Bytes UndecodableBackground() {
  Bytes bytes = ResourceBytes(":/window/background.jpg");
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      // Marker, length (2), precision (1), height (2), width (2), count (1), then per
      // component: id, sampling, table.
      bytes[i + 2 + 2 + 1 + 2 + 2 + 1 + 2] = 3;
      return bytes;
    }
  }
  throw std::logic_error("no baseline frame header");
}

TEST(PictureForm, UndecodableBackgroundIsReportedOnceNotOnEveryRepaint) {
  TakeReportedErrors();
  const char* description = R"(object Test: TTestForm
  ClientWidth = 352
  ClientHeight = 288
  object back: TImage
    Width = 353
    Height = 289
    Picture.Data = TJPEGImage 'background.jpg'
  end
end
)";
  TTestForm form(nullptr);
  ReadFormDescription(form, description, "test.txt",
                      PicturesOf({{"background.jpg", UndecodableBackground()}}));
  form.Show();
  QImage shown;
  for (int paint = 0; paint < 3; ++paint) {
    shown = Grab(form);
    form.Handle()->repaint();
    QCoreApplication::processEvents();
  }
  const std::vector<std::string> expected = {"JPEG error #" + std::to_string(JERR_NO_QUANT_TABLE) +
                                             "."};
  EXPECT_EQ(TakeReportedErrors(), expected);
  // Where the picture would be, the window shows its own colour.
  EXPECT_EQ(Opaque(shown.pixel(100, 100)), ButtonColour());
}

}  // namespace
