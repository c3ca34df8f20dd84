// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

// Makes the application record the text of every error it would report, instead of opening
// a modal box, from now on.
void RecordReportedErrors();

// The texts recorded since the last call, in order; clears them.
std::vector<std::string> TakeReportedErrors();
