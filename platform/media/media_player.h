// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/components/win_control.h"

class PresenceWatch;
class WaveDevice;

// How the last play ended, as its completion notice said: a sound that plays to its end is the
// only notice the player's device gives.
enum class TMPNotifyValues { nvSuccessful };

// A media player without buttons, used for one sound file. Open loads FileName onto an audio
// device of its own; Play starts the sound from the current position and returns at once
// (from the beginning again when it had played to its end and AutoRewind is set); Close, also
// at destruction, stops and releases the device. The player has a hidden window that never
// takes the focus and receives the completion notices. Used on the UI thread only, as every
// component.
//
// While someone plays at the form (from a press of a mouse button or a key in its window, or a
// Play, until none has come for kAwayAfter, while the window is shown and not minimised), the
// open device is kept ready, so that a Play is heard within its stream's next period; else its
// stream goes idle once a sound has ended, and costs nothing.
class TMediaPlayer : public TWinControl {
 public:
  static constexpr std::chrono::seconds kAwayAfter{5};

  explicit TMediaPlayer(TComponent* owner);
  ~TMediaPlayer() override;

  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string file_name) { file_name_ = std::move(file_name); }
  bool AutoOpen() const { return auto_open_; }
  void SetAutoOpen(bool auto_open) { auto_open_ = auto_open; }
  bool AutoRewind() const { return auto_rewind_; }
  void SetAutoRewind(bool auto_rewind) { auto_rewind_ = auto_rewind; }

  // Opens FileName, closing first if open. Throws EMCIDeviceError with the audio system's
  // text; the player then stays closed.
  void Open();
  // Throws EMCIDeviceError("No MCI device open") when closed. Errors of the device while
  // playing are kept in Error()/ErrorMessage(), not raised.
  void Play();
  void Close();

  bool IsOpen() const { return device_ != nullptr; }
  // Length and position of the open sound in milliseconds; 0 when closed.
  unsigned Length() const;
  unsigned Position() const;
  // Result of the last command: 0 for success.
  int Error() const { return error_; }
  const std::string& ErrorMessage() const { return error_message_; }

  TMPNotifyValues NotifyValue() const { return notify_value_; }
  // Raised on each completion notice, on the user-interface thread.
  TNotifyEvent OnNotify;

  void Loaded() override;
  const PropertyTable& Properties() const override;

 private:
  void Finished();

  std::string file_name_;
  bool auto_open_ = false;
  bool auto_rewind_ = true;
  std::unique_ptr<WaveDevice> device_;
  // Made with the device and gone before it: it keeps the device ready.
  std::unique_ptr<PresenceWatch> presence_;
  int error_ = 0;
  std::string error_message_;
  TMPNotifyValues notify_value_ = TMPNotifyValues::nvSuccessful;
};
