// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The game window's frame: its fixed client size, its title bar, its icon, where it opens, and
// its size and place kept when the desktop makes it full-screen, maximizes or resizes it, and
// the form kept in the middle of a window the desktop holds larger.

#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "support/game_window.h"

namespace {

TEST(Frame, WindowKeepsItsClientSizeAndCannotBeResized) {
  GameWindow game;
  QWidget* window = game.form().Handle();
  EXPECT_EQ(window->size(), QSize(352, 325));
  EXPECT_EQ(window->minimumSize(), QSize(352, 325));
  EXPECT_EQ(window->maximumSize(), QSize(352, 325));
  window->resize(500, 400);
  // Qt bounds resize() by the minimum and maximum sizes. With both at 352x325, the request for
  // 500x400 leaves the size as it was.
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
  // Masking with the full set of title bar hints also checks the absent ones: a maximize, context
  // help or shade button would make the values differ. Flags outside the set, such as the window
  // type, play no part.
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
  // Decoded straight from the resource's bytes, so that the stored palette can be counted; the
  // icon's pixmap need not keep it.
  const QImage stored = QImage::fromData(file.readAll());
  EXPECT_EQ(stored.size(), QSize(32, 32));
  EXPECT_LE(stored.colorCount(), 16);
  // colorCount() is 0 for a picture without a palette, which would pass the upper bound of 16
  // alone; this makes sure the file is really indexed.
  EXPECT_GT(stored.colorCount(), 0);
  // QImage comparison takes pictures of different formats as unequal, so both sides are brought to
  // ARGB32 and only the pixels count.
  EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32),
            stored.convertToFormat(QImage::Format_ARGB32));
}

TEST(Frame, WindowIsCentredOnTheScreenWhenShown) {
  GameWindow game;
  ASSERT_TRUE(game.form().Showing());
  const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect window = game.form().Handle()->frameGeometry();
  // The available area leaves out desktop panels and may not begin at 0,0, so its origin is added.
  // The halves are whole-number divisions: a 352x325 frame in an 800x600 area at 0,0 opens at
  // (224, 137), the odd pixel of height being left below.
  EXPECT_EQ(window.topLeft(), QPoint(desktop.x() + (desktop.width() - window.width()) / 2,
                                     desktop.y() + (desktop.height() - window.height()) / 2));
  // Once exposed, it stays where it was put.
  QCoreApplication::processEvents();
  EXPECT_EQ(game.form().Handle()->frameGeometry(), window);
}

// Whether the window is back at its size, in its normal state, centred on the screen.
bool BackCentredAtItsSize(const GameWindow& game) {
  const QWidget* window = game.form().Handle();
  const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  return window->windowState() == Qt::WindowNoState && window->size() == QSize(352, 325) &&
         frame.topLeft() == QPoint(desktop.x() + (desktop.width() - frame.width()) / 2,
                                   desktop.y() + (desktop.height() - frame.height()) / 2);
}

// The desktop's changes come as a window system reports them, through Qt's window-system
// interface: the window is already full-screen, maximized or resized when the game hears of it.
TEST(Frame, FullScreenOrMaximizedFromTheDesktopIsLeftForTheWindowsSizeAndPlace) {
  for (const Qt::WindowState state : {Qt::WindowFullScreen, Qt::WindowMaximized}) {
    SCOPED_TRACE(state);
    GameWindow game;
    QWindow* window = game.form().Handle()->windowHandle();
    QWindowSystemInterface::handleWindowStateChanged<QWindowSystemInterface::SynchronousDelivery>(
        window, state);
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
        window, window->screen()->geometry());
    EXPECT_TRUE(QTest::qWaitFor([&] { return BackCentredAtItsSize(game); }, 5000))
        << "state " << window->windowStates() << ", " << window->width() << " x "
        << window->height();
  }
}

TEST(Frame, AResizeFromTheDesktopIsAskedBackToTheWindowsSize) {
  GameWindow game;
  QWindow* window = game.form().Handle()->windowHandle();
  QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
      window, QRect(window->position(), QSize(600, 500)));
  ASSERT_EQ(window->size(), QSize(600, 500));
  EXPECT_TRUE(QTest::qWaitFor([&] { return BackCentredAtItsSize(game); }, 5000))
      << window->width() << " x " << window->height();
}

// A desktop that keeps a larger size after the window asked for its own (a tiling one) sees
// the form as it was in the middle of the window, the margin in the form's colour, and a click
// on a target there hits it.
TEST(Frame, AWindowTheDesktopHoldsLargerShowsTheFormInItsMiddleAndTakesItsClicksThere) {
  GameWindow game;
  game.PressStart();
  ArrangeNextTick(2, 0);
  game.Tick();
  ASSERT_TRUE(game.TargetUp(2));
  QWidget* widget = game.form().Handle();
  const QImage alone = widget->grab().toImage();
  QWindow* window = widget->windowHandle();
  QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
      window, QRect(window->position(), QSize(600, 500)));
  ASSERT_EQ(widget->size(), QSize(600, 500));

  const QRect form(QPoint((600 - 352) / 2, (500 - 325) / 2), QSize(352, 325));
  const QImage shown = widget->grab().toImage();
  EXPECT_EQ(shown.copy(form), alone);
  // The form's colour, as it shows between the Start button and the slider.
  const QRgb colour = alone.pixel(77, 300);
  int other = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (!form.contains(x, y) && shown.pixel(x, y) != colour) ++other;
    }
  }
  EXPECT_EQ(other, 0) << "pixels around the form not in its colour";

  const TImage* up = game.Target(2);
  const QPoint target(up->Left() + up->Width() / 2, up->Top() + up->Height() / 2);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, target);
  EXPECT_TRUE(game.TargetUp(2)) << "a click where the target would be in a window of its size";
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, form.topLeft() + target);
  EXPECT_FALSE(game.TargetUp(2)) << "a click on the target in the middle of the window";
  EXPECT_EQ(game.form().Label1->Caption(), "1");
}

}  // namespace
