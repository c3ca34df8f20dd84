// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QMargins>
#include <optional>

class QByteArray;
class QWindow;

// The frame the window manager is going to put around `window`, asked of it before the window
// is first shown, so that it can be placed by its whole frame from the start. Empty where the
// windowing system or the window manager offers no such request, or where it gives no answer
// within a fraction of a second. The window must have its native window already. Called on the
// UI thread, which waits for the window manager's answer (on a display connection of its own
// for the while, since Qt's thread reads every event of Qt's) and no longer.
std::optional<QMargins> FrameExtentsBeforeShow(const QWindow& window);

// Whether a running window manager sets the frame extents property on the windows it frames,
// once it has framed them (after they are mapped). The window must have its native window
// already. Called on the UI thread.
bool ManagerTellsFrameExtents(const QWindow& window);

// The frame extents the window manager has just set on `window`, where `message` (a native
// event of type `event_type`, as Qt hands them to a window) is the change of that property;
// empty for any other event. Called on the UI thread, which reads the property then.
std::optional<QMargins> FrameExtentsToldIn(const QWindow& window, const QByteArray& event_type,
                                           void* message);
