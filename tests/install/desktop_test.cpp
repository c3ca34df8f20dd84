// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// What the desktop knows the game by: the app id that ties its window to the desktop entry,
// and the names a screen reader reads for its controls.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleValueInterface>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "support/game_window.h"

#ifndef MARROWTIDE_DESKTOP_ENTRY
#error "MARROWTIDE_DESKTOP_ENTRY must name packaging/marrowtide.desktop"
#endif

namespace {

// The value of `key` in the desktop entry's main group; empty when it has none.
QString DesktopEntryValue(const QString& key) {
  QFile file(MARROWTIDE_DESKTOP_ENTRY);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  for (const QString& line : lines) {
    if (line.startsWith(key + '=')) return line.mid(key.size() + 1);
  }
  return {};
}

TEST(Desktop, WindowCarriesTheDesktopEntrysName) {
  GameWindow game;
  // The Wayland app id; a dock matches the window to marrowtide.desktop by it.
  EXPECT_EQ(QGuiApplication::desktopFileName(), "marrowtide");
  EXPECT_EQ(QFileInfo(MARROWTIDE_DESKTOP_ENTRY).completeBaseName(),
            QGuiApplication::desktopFileName());
  // On X11 the window's WM_CLASS class is the application name; the entry names it too.
  EXPECT_EQ(DesktopEntryValue("StartupWMClass"), QCoreApplication::applicationName());
  EXPECT_EQ(DesktopEntryValue("Exec"), "marrowtide");
}

TEST(Accessibility, StartButtonIsNamedByItsCaption) {
  GameWindow game;
  QAccessibleInterface* button =
      QAccessible::queryAccessibleInterface(game.form().Button1->Handle());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->role(), QAccessible::Button);
  EXPECT_EQ(button->text(QAccessible::Name), "Старт");
}

TEST(Accessibility, SpeedSliderIsNamedAndTellsItsRange) {
  GameWindow game;
  QAccessibleInterface* slider =
      QAccessible::queryAccessibleInterface(game.form().TrackBar1->Handle());
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->role(), QAccessible::Slider);
  EXPECT_EQ(slider->text(QAccessible::Name), "Скорость");
  QAccessibleValueInterface* value = slider->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toInt(), 1000);
  EXPECT_EQ(value->minimumValue().toInt(), 500);
  EXPECT_EQ(value->maximumValue().toInt(), 1000);
}

}  // namespace
