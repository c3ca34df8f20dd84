// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/runtime/application.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>

#include <filesystem>

#include "platform/components/form.h"
#include "platform/components/qt_convert.h"
#include "platform/media/outputs/sound_connection_p.h"
#include "platform/runtime/dispatch.h"
#include "platform/runtime/error_text.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/executable_path.h"
#include "platform/runtime/qt_start.h"

TApplication* Application = nullptr;

TApplication::TApplication(const char* program) : TComponent(nullptr) {
  NoteProgramStart(program);
  // The sound server's connection is made meanwhile, off this thread; the first sound opened
  // takes it. Until then the stream goes by the program's file name.
  const std::string file_name = std::filesystem::path(program).filename().string();
  BeginSoundConnection({file_name, file_name});
  argv_[0] = const_cast<char*>(program);
  argv_[1] = nullptr;
  qt_ = StartQtApplication(argc_, argv_, program);
  Application = this;
  SetErrorReport([this](const std::exception& error) { HandleException(error); });
}

TApplication::~TApplication() {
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
  QWidget* over = (main_form_ != nullptr && main_form_->Showing()) ? main_form_->Handle() : nullptr;
  QMessageBox box(QMessageBox::Critical, ToQString(title_), ToQString(ErrorBoxText(error.what())),
                  QMessageBox::Ok, over);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void TApplication::OwnedComponentDestroyed(TComponent* component) {
  if (main_form_ == component) main_form_ = nullptr;
}
