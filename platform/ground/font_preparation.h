// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <thread>

// The system's font configuration (fontconfig's files and caches, some milliseconds), read on a
// worker thread while the program starts (or by the toolkit, on the UI thread, when no thread
// can be had). The UI thread meanwhile starts the toolkit and reads
// the form, and waits only before it first measures or draws text (AwaitPreparedFonts). The
// toolkit's own font work stays on the UI thread: it caches its faces per thread, so a face
// matched on the worker would only be memory the UI thread never uses. One at a time per
// process.
class FontPreparation {
 public:
  // UI thread, before the toolkit starts: sets the worker reading.
  FontPreparation();
  // UI thread: waits for the worker, if it has not been waited for.
  ~FontPreparation();
  FontPreparation(const FontPreparation&) = delete;
  FontPreparation& operator=(const FontPreparation&) = delete;

  // UI thread: waits until the configuration is read; later calls return at once.
  void Await();

 private:
  std::thread worker_;
};

// UI thread: waits for the font configuration being read, if a preparation is under way, before
// text is first measured or drawn; returns at once otherwise. Measuring meanwhile would read the
// configuration a second time beside the worker.
void AwaitPreparedFonts();
