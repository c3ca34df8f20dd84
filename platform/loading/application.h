// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/components/component.h"
#include "platform/loading/form_builder.h"

class QApplication;
class FontPreparation;
class TForm;

// The application object: owns the forms, holds the title, runs the event loop, and reports
// errors that escape event handlers (it installs its report as the one Dispatch uses). There
// is one, reachable as `Application`.
class TApplication : public TComponent {
 public:
  // Brings up the toolkit, once enough descriptors for it are to be had (see
  // EnsureEnoughDescriptors), and wires the platform (see RegisterPlatform). `program` is the
  // executable's name as started (argv[0]), noted for ExecutablePath (see NoteProgramStart); no
  // other part of the command line is read.
  explicit TApplication(const char* program);
  ~TApplication() override;

  // Readies the toolkit for the forms: installs the font substitutes, faces that stand in for
  // the classic Windows face where the system lacks it, and lets the fonts prepared since the
  // constructor go on to that face (see FontPreparation); the first form waits for them before
  // it measures text.
  void Initialize();
  // The title: the caption of the error box, and the application name the window system knows
  // the program by (the class of its windows on X11).
  void SetTitle(std::string title);
  // The name of the program's desktop entry, without ".desktop": the Wayland app id, by which
  // docks match the program's windows to its entry. Set before the first form is created.
  void SetDesktopName(const std::string& name);

  // Creates a form of class `Form`, stores it in `reference` before building it, then builds
  // it from its stored description. The first form created is the main form.
  template <class Form>
  void CreateForm(Form*& reference) {
    reference = new Form(this);
    if (main_form_ == nullptr) main_form_ = reference;
    BuildForm(*reference);
  }

  // Shows the main form and processes events until it is closed.
  void Run();

  // Reports an error: through OnException if set, else by the default error report.
  void HandleException(const std::exception& error);
  // The default error report: a modal box over the main window, captioned with the title,
  // with the error icon, the error's text (see ErrorBoxText) and one OK button; its frame offers
  // close only. Where the box cannot be shown or drawn (no window for it, no font), the title
  // and the text go to standard error on one line instead, and it returns at once.
  void ShowException(const std::exception& error);

  // Replaces the default error report when set.
  std::function<void(const std::exception& error)> OnException;

 protected:
  void OwnedComponentDestroyed(TComponent* component) override;

 private:
  std::unique_ptr<FontPreparation> font_preparation_;
  int argc_ = 1;
  char* argv_[2];
  std::unique_ptr<QApplication> qt_;
  std::string title_;
  TForm* main_form_ = nullptr;
};

extern TApplication* Application;
