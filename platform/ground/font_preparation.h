// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// The fonts the first form needs, made ready on a worker thread while the program starts:
// first the system's font configuration (fontconfig's files, some milliseconds), then, once the
// toolkit is up, the toolkit's font database and its match for the form's face. The UI thread
// meanwhile starts the toolkit and reads the form, and waits only before it first measures
// text (AwaitPreparedFonts). One at a time per process.
class FontPreparation {
 public:
  // UI thread, before the toolkit starts: sets the worker on the configuration.
  FontPreparation();
  // UI thread, while the toolkit is still up: ends the worker, which has done or stops at the
  // next step.
  ~FontPreparation();
  FontPreparation(const FontPreparation&) = delete;
  FontPreparation& operator=(const FontPreparation&) = delete;

  // UI thread, once the toolkit is up and the face's substitutes are set: lets the worker go on
  // to the font database and the face `family`.
  void ContinueWithToolkit(std::string family);

  // UI thread: waits until what the worker was let do is done.
  void Await();

 private:
  enum class Step { kConfiguration, kToolkit, kStop };

  void Prepare();

  std::mutex mutex_;
  std::condition_variable changed_;
  Step step_ = Step::kConfiguration;  // guarded by mutex_
  std::string family_;                // guarded by mutex_
  bool configuration_read_ = false;   // guarded by mutex_
  bool toolkit_ready_ = false;        // guarded by mutex_
  std::thread worker_;
};

// UI thread: waits for the fonts being prepared, if a preparation is under way, before text is
// first measured or drawn; returns at once otherwise. Measuring meanwhile would read the font
// configuration a second time beside the worker.
void AwaitPreparedFonts();
