// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/window_placement_p.h"

#include <algorithm>

// Centres the whole frame in the available area, then steps inside it to return the client area's
// top-left.
QPoint CentredClientPosition(const QRect& available, const QSize& client, const QMargins& frame) {
  const int outer_width = frame.left() + client.width() + frame.right();
  const int outer_height = frame.top() + client.height() + frame.bottom();
  // An oversized frame starts at the area's edge: 800 in 600 gives 0, not -100.
  const int frame_left = available.x() + std::max(0, (available.width() - outer_width) / 2);
  const int frame_top = available.y() + std::max(0, (available.height() - outer_height) / 2);
  return {frame_left + frame.left(), frame_top + frame.top()};
}
