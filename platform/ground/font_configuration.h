// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <thread>

// The system's font configuration (fontconfig's files and caches), read on a worker thread while
// the toolkit starts, so that the first text measured or drawn finds it read. Reading it takes
// milliseconds that would otherwise fall on the first label of the first form.
class FontConfigurationLoad {
 public:
  // Starts reading it; called on the UI thread before the toolkit starts.
  FontConfigurationLoad();
  // Waits for the reading to end, if it has not been waited for.
  ~FontConfigurationLoad();
  FontConfigurationLoad(const FontConfigurationLoad&) = delete;
  FontConfigurationLoad& operator=(const FontConfigurationLoad&) = delete;

  // Waits for the reading to end; called on the UI thread before the first font is used, so that
  // the toolkit does not read the configuration a second time meanwhile. Later calls return at
  // once.
  void Wait();

 private:
  std::thread reader_;
};
