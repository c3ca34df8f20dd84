// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Who is at a window, as the media player keeps its sound ready by it: a press of a mouse button
// or a key on the window or its widgets, until none has come for a while, the window shown.

// The watch is the platform's own; the player does not show it.
#include "platform/media/presence_watch_p.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using std::chrono::milliseconds;

// A window with a button, and a watch on it that notes each change.
struct Watched {
  explicit Watched(milliseconds away_after = milliseconds(60'000)) {
    button = new QPushButton("Go", &window);
    window.resize(200, 100);
    window.show();
    other.show();
    watch = std::make_unique<PresenceWatch>(&window, away_after,
                                            [this](bool present) { changes.push_back(present); });
  }

  QWidget window;
  QPushButton* button;
  QWidget other;
  std::unique_ptr<PresenceWatch> watch;
  std::vector<bool> changes;
};

TEST(PresenceWatch, APressOnTheWindowOrItsWidgetsMeansSomeoneIsThere) {
  const struct {
    const char* what;
    std::function<void(Watched&)> press;
    bool present;
  } cases[] = {
      {"nothing", [](Watched&) {}, false},
      {"a click on the window", [](Watched& w) { QTest::mouseClick(&w.window, Qt::LeftButton); },
       true},
      {"a right press on the button",
       [](Watched& w) { QTest::mousePress(w.button, Qt::RightButton); }, true},
      {"a key on the button", [](Watched& w) { QTest::keyClick(w.button, Qt::Key_Space); }, true},
      {"a click on another window", [](Watched& w) { QTest::mouseClick(&w.other, Qt::LeftButton); },
       false},
      {"the pointer moved over the window",
       [](Watched& w) { QTest::mouseMove(&w.window, QPoint(50, 50)); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Watched watched;
    c.press(watched);
    EXPECT_EQ(watched.watch->Present(), c.present);
    EXPECT_EQ(watched.changes, c.present ? std::vector<bool>{true} : std::vector<bool>{});
  }
}

TEST(PresenceWatch, HiddenOrMinimisedNobodyIsThereAndPressesDoNotCount) {
  const struct {
    const char* what;
    std::function<void(QWidget&)> leave;
  } cases[] = {{"hidden", [](QWidget& window) { window.hide(); }},
               {"minimised", [](QWidget& window) { window.showMinimized(); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Watched watched;
    QTest::mouseClick(&watched.window, Qt::LeftButton);
    c.leave(watched.window);
    EXPECT_FALSE(watched.watch->Present());
    watched.watch->Noted();
    EXPECT_FALSE(watched.watch->Present()) << "noted while nobody can be at the window";
    watched.window.showNormal();
    QTest::mouseClick(&watched.window, Qt::LeftButton);
    EXPECT_TRUE(watched.watch->Present()) << "a press once the window is back";
    EXPECT_EQ(watched.changes, (std::vector<bool>{true, false, true}));
  }
}

TEST(PresenceWatch, NobodyIsThereOnceNoPressHasComeForAWhile) {
  Watched watched(milliseconds(2000));
  QTest::mouseClick(&watched.window, Qt::LeftButton);
  // Presses keep it: each starts the while again.
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(QTest::qWaitFor([&] { return !watched.watch->Present(); }, 200));
    watched.watch->Noted();
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return !watched.watch->Present(); }, 5000));
  EXPECT_EQ(watched.changes, (std::vector<bool>{true, false}));
}

}  // namespace
