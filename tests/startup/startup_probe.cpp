// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The game's start without its event loop, for tests that start it on odd systems: makes the
// application object as the game does, builds the window (FormCreate opens the sound), prints
// what happened and exits.
//   startup_probe [folder]   folder: a working directory to change to once the application
//                            object is made, as a program may do at any later time
//   startup_probe --streams-to=N   prints instead, on descriptor N once the window is built,
//                            what standard input, output and error are: "N: <file>" each
//                            (as /proc/self/fd names it) or "N: closed"
// Prints one line each: "proc: readable" or "proc: hidden" (/proc/self/exe), "error: <text>"
// for each error reported, "sound: <file name>", "open: yes" or "open: no", and
// "button: <text>" for each button the window shows, in UTF-8, as Qt holds it.

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/loading/application.h"
#include "window/form1.h"

// The probe runs where /proc is hidden, where LeakSanitizer cannot work (it lists the threads
// there) and the sanitizers cannot read their options from the environment (they read it from
// /proc too): a sanitizer build of the probe checks everything but leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Writes what descriptors 0 to 2 are to descriptor `report`.
void ReportStandardStreams(int report) {
  std::string lines;
  for (int fd = 0; fd <= 2; ++fd) {
    std::error_code closed;
    const auto file = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), closed);
    lines += std::to_string(fd) + ": " + (closed ? std::string("closed") : file.string()) + "\n";
  }
  [[maybe_unused]] const ssize_t written = write(report, lines.data(), lines.size());
}

}  // namespace

int main(int argc, char* argv[]) {
  TApplication application(argv[0]);
  const std::string streams_to = "--streams-to=";
  if (argc > 1 && std::string(argv[1]).rfind(streams_to, 0) == 0) {
    Application->CreateForm(Form1);
    ReportStandardStreams(std::stoi(std::string(argv[1]).substr(streams_to.size())));
    return 0;
  }
  if (argc > 1 && chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  std::error_code unreadable;
  const bool readable = !std::filesystem::read_symlink("/proc/self/exe", unreadable).empty();
  std::cout << "proc: " << (readable ? "readable" : "hidden") << "\n";
  Application->OnException = [](const std::exception& error) {
    std::cout << "error: " << error.what() << "\n";
  };
  Application->CreateForm(Form1);
  std::cout << "sound: " << Form1->MediaPlayer1->FileName() << "\n"
            << "open: " << (Form1->MediaPlayer1->IsOpen() ? "yes" : "no") << "\n";
  for (const QWidget* widget : QApplication::allWidgets()) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      std::cout << "button: " << button->text().toStdString() << "\n";
    }
  }
  return 0;
}
