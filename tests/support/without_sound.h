// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include "support/game_window.h"

// Checks that `game`, whose sound could not be opened and whose error at start was taken
// already, goes on without it: the window shows, Start starts the ticks, and each of three
// clicks on a target a tick brought up (slot `slot`) reports "No MCI device open." and counts
// for nothing: the target stays up, the score stays 0 and its label empty.
// UI thread; records its findings as non-fatal failures of the calling test.
void ExpectTheGameGoesOnWithoutSound(const GameWindow& game, int slot);
