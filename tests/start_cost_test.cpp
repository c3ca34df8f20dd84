// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// What building the window costs beyond its own pictures: the icon is read without Qt's image
// plugins, whose loading (SVG, JPEG, GIF, ICO and the libraries behind them) would slow every
// start. A binary of its own, so that nothing else in the process reads an image first.

#include <gtest/gtest.h>

#include <QIcon>
#include <QWidget>

#include <fstream>
#include <set>
#include <string>

#include "support/game_window.h"

namespace {

// The files mapped into this process that lie in a folder of Qt's image plugins.
std::set<std::string> MappedImagePlugins() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::set<std::string> plugins;
  while (std::getline(maps, line)) {
    const std::size_t path = line.find('/');
    if (line.find("/imageformats/") != std::string::npos) plugins.insert(line.substr(path));
  }
  return plugins;
}

TEST(StartCost, BuildingAndShowingTheWindowLoadsNoImagePlugin) {
  GameWindow game;
  ASSERT_FALSE(game.form().Handle()->windowIcon().isNull());
  game.form().Handle()->grab();
  EXPECT_EQ(MappedImagePlugins(), std::set<std::string>{});
}

}  // namespace
