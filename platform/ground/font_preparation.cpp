// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/ground/font_preparation.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace {

// The preparation under way; touched on the UI thread only.
FontPreparation* preparation = nullptr;

}  // namespace

// fontconfig builds its configuration once per process, safely from any thread; the toolkit
// asks for it again (FcInit) and then finds it built.
FontPreparation::FontPreparation() {
  try {
    worker_ = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to be had (the process limit is reached): the toolkit reads it on this thread.
    return;
  }
  preparation = this;
}

FontPreparation::~FontPreparation() {
  if (preparation == this) preparation = nullptr;
  Await();
}

void FontPreparation::Await() {
  if (worker_.joinable()) worker_.join();
}

void AwaitPreparedFonts() {
  if (preparation != nullptr) preparation->Await();
}
