#include "platform/application.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "platform/error_text.h"
#include "platform/exceptions.h"
#include "platform/form.h"
#include "platform/qt_convert.h"
#include "platform/sound_connection.h"

TApplication* Application = nullptr;

TApplication::TApplication(const char* program) : TComponent(nullptr) {
  // The sound server's connection is made meanwhile, off this thread; the first sound opened
  // takes it. Until then the stream goes by the program's file name.
  const std::string file_name = std::filesystem::path(program).filename().string();
  BeginSoundConnection({file_name, file_name});
  argv_[0] = const_cast<char*>(program);
  argv_[1] = nullptr;
  qt_ = std::make_unique<QApplication>(argc_, argv_);
  // The desktop entry's name: the Wayland app id, by which docks match the window to its entry.
  QGuiApplication::setDesktopFileName("marrowtide");
  Application = this;
}

TApplication::~TApplication() {
  // Forms and their widgets must go while the toolkit is still up.
  DestroyComponents();
  EndSoundConnection();
  Application = nullptr;
}

void TApplication::Initialize() {
  // Where the classic Windows face is missing, use a similar installed sans-serif face at the
  // same pixel heights: the first of these that the system has.
  QFont::insertSubstitutions("MS Sans Serif",
                             {"Microsoft Sans Serif", "Liberation Sans", "Arimo", "DejaVu Sans"});
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  QApplication::setApplicationName(ToQString(title_));
}

void TApplication::Run() {
  if (main_form_ == nullptr) return;
  main_form_->Show();
  QApplication::exec();
}

void TApplication::Dispatch(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) return;
  try {
    handler(sender);
  } catch (const std::exception& error) {
    HandleException(error);
  } catch (...) {
    HandleException(Exception("Unknown error"));
  }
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

void TApplication::HandleExceptionLater(const std::exception& error) {
  QTimer::singleShot(0, qt_.get(), [this, text = std::string(error.what())] {
    HandleException(Exception(text));
  });
}

void TApplication::ShowException(const std::exception& error) {
  QWidget* over = (main_form_ != nullptr && main_form_->Showing()) ? main_form_->Handle() : nullptr;
  QMessageBox box(QMessageBox::Critical, ToQString(title_), ToQString(ErrorBoxText(error.what())),
                  QMessageBox::Ok, over);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void TApplication::FormDestroyed(TForm* form) {
  if (main_form_ == form) main_form_ = nullptr;
}
