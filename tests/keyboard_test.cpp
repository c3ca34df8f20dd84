// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The keyboard in the game's window: where the focus starts, where Tab takes it, and how the
// slider's keys (and a click in its channel) step the speed.

#include <gtest/gtest.h>

#include <QRect>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>

#include "support/game_window.h"
#include "support/slider_layout.h"

namespace {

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

// As on a common-controls slider: Left, Up and Page Up towards the minimum (a faster game),
// Right, Down and Page Down towards the maximum.
TEST(Keyboard, SliderKeysMoveByOneByTwoAndToTheEnds) {
  const struct {
    Qt::Key key;
    int position;
  } cases[] = {{Qt::Key_Left, 749},  {Qt::Key_Up, 749},   {Qt::Key_PageUp, 748},
               {Qt::Key_Right, 751}, {Qt::Key_Down, 751}, {Qt::Key_PageDown, 752},
               {Qt::Key_Home, 500},  {Qt::Key_End, 1000}};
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

}  // namespace
