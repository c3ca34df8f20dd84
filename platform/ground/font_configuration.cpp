// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/ground/font_configuration.h"

#include <fontconfig/fontconfig.h>

// fontconfig builds its configuration once per process, safely from any thread; Qt's font
// database asks for it again (FcInit) and then finds it built.
FontConfigurationLoad::FontConfigurationLoad() : reader_([] { FcInit(); }) {}

FontConfigurationLoad::~FontConfigurationLoad() { Wait(); }

void FontConfigurationLoad::Wait() {
  if (reader_.joinable()) reader_.join();
}
