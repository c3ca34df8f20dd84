// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/ground/font_preparation.h"

#include <fontconfig/fontconfig.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>

namespace {

// The preparation under way; touched on the UI thread only.
FontPreparation* preparation = nullptr;

}  // namespace

FontPreparation::FontPreparation() : worker_([this] { Prepare(); }) { preparation = this; }

FontPreparation::~FontPreparation() {
  if (preparation == this) preparation = nullptr;
  {
    const std::lock_guard lock(mutex_);
    if (step_ == Step::kConfiguration) step_ = Step::kStop;
  }
  changed_.notify_all();
  worker_.join();
}

void FontPreparation::ContinueWithToolkit(std::string family) {
  {
    const std::lock_guard lock(mutex_);
    family_ = std::move(family);
    step_ = Step::kToolkit;
  }
  changed_.notify_all();
}

void FontPreparation::Await() {
  std::unique_lock lock(mutex_);
  changed_.wait(
      lock, [this] { return configuration_read_ && (step_ != Step::kToolkit || toolkit_ready_); });
}

void FontPreparation::Prepare() {
  // fontconfig builds its configuration once per process, safely from any thread; the toolkit
  // asks for it again (FcInit) and then finds it built.
  FcInit();
  std::unique_lock lock(mutex_);
  configuration_read_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return step_ != Step::kConfiguration; });
  if (step_ == Step::kStop) return;
  const QString family = QString::fromStdString(family_);
  lock.unlock();
  // The font database is shared by all threads and safe to fill from any: listing it reads
  // every installed face, and a match for the form's face settles its substitutes and
  // fallbacks for the UI thread's first text.
  QFontDatabase::families();
  QFontInfo(QFont(family)).family();
  lock.lock();
  toolkit_ready_ = true;
  changed_.notify_all();
}

void AwaitPreparedFonts() {
  if (preparation != nullptr) preparation->Await();
}
