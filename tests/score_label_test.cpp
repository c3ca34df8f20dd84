// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The score label and the labels' font: the score grows to the right and is cut at the
// window's edge; the classic face's substitute keeps the labels close to their stored sizes.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QRect>

#include <string>

#include "support/built_in_pictures.h"
#include "support/game_window.h"
#include "support/window_pixels.h"

namespace {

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

}  // namespace
