// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

// Called on the main thread first of all, before anything opens a file. Opens /dev/null on
// whichever of standard input, output and error is closed, as a program started with them
// closed would otherwise give those numbers to the next files it opens (the sound server's
// socket, say) and write its messages there.
void OpenClosedStandardStreams();
