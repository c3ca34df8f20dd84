// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>

// Whether the Wayland compositor that WAYLAND_DISPLAY names (or the default one) offers to draw
// its windows' frames (the xdg-decoration protocol, which Qt asks for where it is offered);
// empty when no compositor answers. Connects to the compositor for the while. Called on the UI
// thread before Qt starts.
std::optional<bool> CompositorDrawsFrames();
