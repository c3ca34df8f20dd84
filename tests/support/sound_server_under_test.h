// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include "harness/sound_server.h"

// The private sound server this test binary plays on (see sound_server_test_main.cpp). Throws
// std::logic_error in a binary that runs without one.
harness::SoundServer& SoundServerUnderTest();
