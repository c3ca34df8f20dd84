// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/loading/application.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QMessageBox>
#include <QWindow>

#include <malloc.h>

#include <cstdio>
#include <filesystem>

#include "platform/components/form.h"
#include "platform/ground/descriptor_limit.h"
#include "platform/ground/dispatch.h"
#include "platform/ground/error_text.h"
#include "platform/ground/exceptions.h"
#include "platform/ground/executable_path.h"
#include "platform/ground/font_preparation.h"
#include "platform/ground/qt_convert_internal.h"
#include "platform/ground/qt_start.h"
#include "platform/ground/standard_streams.h"
#include "platform/loading/registration.h"
#include "platform/media/outputs/sound_connection_internal.h"

TApplication* Application = nullptr;

namespace {

// Whether the box can be put on the screen and drawn: the window system made its window, and
// there is a font to write its text and button in (fontconfig finds none when it cannot read
// its configuration, for one when the process is out of file descriptors).
bool CanShow(QWidget& box) {
  AwaitPreparedFonts();
  if (QFontInfo(box.font()).family().isEmpty()) return false;
  box.winId();
  return box.windowHandle() != nullptr && box.windowHandle()->handle() != nullptr;
}

}  // namespace

TApplication::TApplication(const char* program) : TComponent(nullptr) {
  OpenClosedStandardStreams();
  EnsureEnoughDescriptors(program);
  NoteProgramStart(program);
  // The sound server's connection is made meanwhile, off this thread; the first sound opened
  // takes it. Until then the stream goes by the program's file name.
  const std::string file_name = std::filesystem::path(program).filename().string();
  BeginSoundConnection({file_name, file_name});
  // The font configuration the first form's text needs is read meanwhile too.
  font_preparation_ = std::make_unique<FontPreparation>();
  argv_[0] = const_cast<char*>(program);
  argv_[1] = nullptr;
  qt_ = StartQtApplication(argc_, argv_, program);
  // The classes the descriptions name, and what assistive tools see of the forms.
  RegisterPlatform();
  Application = this;
  SetErrorReport([this](const std::exception& error) { HandleException(error); });
}

TApplication::~TApplication() {
  // The font configuration's reader ends before the toolkit goes.
  font_preparation_.reset();
  // Forms and their widgets must go while the toolkit is still up.
  DestroyComponents();
  EndSoundConnection();
  SetErrorReport(nullptr);
  Application = nullptr;
}

void TApplication::Initialize() {
  // Where the classic Windows face is missing, use a similar installed sans-serif face at the
  // same pixel heights: the first of these that the system has. Liberation Sans comes closest
  // to the classic face's widths at the window's sizes, and leaves two digits of the score room
  // before the window's right edge.
  QFont::insertSubstitutions("MS Sans Serif",
                             {"Liberation Sans", "Microsoft Sans Serif", "Arimo", "DejaVu Sans"});
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  QApplication::setApplicationName(ToQString(title_));
}

void TApplication::SetDesktopName(const std::string& name) {
  QGuiApplication::setDesktopFileName(ToQString(name));
}

void TApplication::Run() {
  if (main_form_ == nullptr) return;
  // Reading the description and building the window let go of more than the game keeps (the
  // description's text, the pictures' stored bytes, the font configuration's parse on its
  // worker): those pages go back to the system before the window shows, rather than stay
  // resident for the whole game.
  malloc_trim(0);
  main_form_->Show();
  QApplication::exec();
}

void TApplication::HandleException(const std::exception& error) {
  if (!OnException) {
    ShowException(error);
    return;
  }
  try {
    OnException(error);
  } catch (const std::exception& nested) {
    ShowException(nested);
  }
}

void TApplication::ShowException(const std::exception& error) {
  const std::string text = ErrorBoxText(error.what());
  QWidget* over = (main_form_ != nullptr && main_form_->Showing()) ? main_form_->Handle() : nullptr;
  QMessageBox box(QMessageBox::Critical, ToQString(title_), ToQString(text), QMessageBox::Ok, over);
  // A modal message box can be closed and moved, not minimized, maximized or resized.
  box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                     Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  box.setWindowModality(Qt::ApplicationModal);
  if (!CanShow(box)) {
    // A box that cannot be drawn would sit blank in the player's way: the text goes to standard
    // error instead, and the program carries on.
    const std::string line = title_ + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return;
  }
  box.exec();
}

void TApplication::OwnedComponentDestroyed(TComponent* component) {
  if (main_form_ == component) main_form_ = nullptr;
}
