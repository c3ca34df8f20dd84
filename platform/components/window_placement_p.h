// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the client area of a window goes so that the whole window, its frame `frame` around a
// client area of `client` size, is centred in `available`. Where the whole window is larger
// than `available` in a direction, its frame's left or top edge (the title bar) is kept at the
// near edge of `available` instead, so that the title bar stays on the screen.
QPoint CentredClientPosition(const QRect& available, const QSize& client, const QMargins& frame);
