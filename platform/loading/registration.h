// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

// Wires the platform together, in one list: makes its component classes known to the
// description reader (see CreateComponent), gives the graphic controls with accessible faces of
// their own those faces, and installs what assistive tools see (see InstallAccessibility).
// TApplication calls it as it is made, before any form; calling it again changes nothing.
// UI thread.
void RegisterPlatform();
