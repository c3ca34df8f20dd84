// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

// Hits so far: 0 at start, one more per hit, never reset.
extern std::int32_t Score;

// Draws a slot 0..4 at random and brings that target up.
void ShowRandomTarget();
// Draws a slot 0..4 at random and takes that target down.
void HideRandomTarget();
