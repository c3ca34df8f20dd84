// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>
#include <string>

class QApplication;

// Makes Qt's application object. Where Qt cannot reach a window system (no display, a wrong
// one, no Wayland compositor), Qt would abort with a misleading text and leave a core file;
// instead this writes the one line of NoWindowSystemText to standard error and ends the
// process with exit status 1. What Qt and the window-system libraries write to standard error
// meanwhile is held back and passed on once the start has succeeded, so that the line is the
// only one. Where the window system's plugin is installed but Qt could not load it (for want
// of memory, say), the line is UnloadablePluginText instead. `program` is the program's name as
// started, for the line. Where QT_QPA_PLATFORM names no window system, DISPLAY names an X server
// and the Wayland compositor draws no window frames (GNOME's, weston), the X server is tried
// first, so that its window manager draws the frame by the window's hints (a fixed window gets
// no maximize), and Wayland after it.
std::unique_ptr<QApplication> StartQtApplication(int& argc, char** argv, const char* program);

// The line (without its newline) for a window system that cannot be reached: what is missing,
// from the environment's QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY (null or empty when
// unset), and what to set. `program` is named at its start, without its folder.
std::string NoWindowSystemText(const std::string& program, const char* platform,
                               const char* display, const char* wayland_display);

// The line (without its newline) for a window system whose plugin, `plugin` (such as xcb), is
// installed but could not be loaded. Under a limit on address space (`address_space_limit`
// bytes; RLIM_INFINITY for none) that is for want of memory, and the line names the limit.
std::string UnloadablePluginText(const std::string& program, const std::string& plugin,
                                 unsigned long long address_space_limit);
