// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Where a centred window goes: its whole frame in the middle of the screen's available area,
// and its title bar kept on a screen too small for it.

#include <gtest/gtest.h>

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Internal: the placement is tested on its own, on screens no test machine has.
#include "platform/components/window_placement_p.h"

namespace {

TEST(WindowPlacement, WholeFrameIsCentredAndATooSmallScreenKeepsTheTitleBarOnIt) {
  const QSize client(352, 325);
  // A frame like a common window manager's: a title bar on top, thin borders elsewhere.
  const QMargins frame(1, 22, 1, 1);
  const struct {
    const char* name;
    QRect available;
    QMargins frame;
    QPoint client_at;
  } cases[] = {
      {"no frame", {0, 0, 800, 600}, {}, {224, 137}},
      {"frame", {0, 0, 1280, 1024}, frame, {464, 360}},
      {"odd leftover rounds towards the top-left", {0, 0, 1281, 1025}, frame, {464, 360}},
      {"available area beside a panel", {100, 30, 1180, 994}, frame, {514, 375}},
      {"screen smaller both ways", {0, 0, 200, 200}, frame, {1, 22}},
      {"smaller and offset", {50, 40, 200, 200}, frame, {51, 62}},
      {"narrower only", {0, 0, 300, 1024}, frame, {1, 360}},
      {"lower only", {0, 0, 1280, 300}, frame, {464, 22}},
      {"exactly the window's size", {0, 0, 354, 348}, frame, {1, 22}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CentredClientPosition(c.available, client, c.frame), c.client_at);
  }
}

}  // namespace
