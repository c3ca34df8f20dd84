// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Marrowtide: a shooting gallery in one window.

#include <exception>

#include "platform/loading/application.h"
#include "window/form1.h"

int main(int, char* argv[]) {
  TApplication application(argv[0]);
  Application->Initialize();
  Application->SetTitle("Marrowtide");
  Application->SetDesktopName("marrowtide");
  try {
    Application->CreateForm(Form1);
  } catch (const std::exception& error) {
    // A window description that cannot be read leaves no window to play in: say why and stop,
    // rather than abort.
    Application->HandleException(error);
    return 1;
  }
  Application->Run();
  return 0;
}
