// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The game's real window for the in-process benchmarks, built from its stored description
// as the program builds it.

#pragma once

#include <QRect>

#include "platform/components/image.h"

// Builds Form1 and shows it (offscreen) as it is after Start, the title hidden, but with the
// timer left off (the benchmarks deliver ticks by hand). Returns once the window is painted.
void OpenShownWindow();
// Destroys Form1 and its window.
void CloseWindow();
// The picture of target slot 0..4 and its box in the client area.
TImage* Target(int slot);
QRect Box(int slot);
