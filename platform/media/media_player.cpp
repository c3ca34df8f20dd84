// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/media_player.h"

#include <QWidget>

#include "platform/ground/dispatch.h"
#include "platform/ground/exceptions.h"
#include "platform/media/presence_watch_p.h"
#include "platform/media/wave_device.h"

// Plays one sound file through a WaveDevice, while a PresenceWatch tells that device whether to
// stay ready. Open makes the device and then the watch, Close drops them in the opposite order,
// and the device's end notice comes back through Finished to OnNotify.
TMediaPlayer::TMediaPlayer(TComponent* owner) : TWinControl(owner, new QWidget) {
  Handle()->setFocusPolicy(Qt::NoFocus);
}

TMediaPlayer::~TMediaPlayer() { Close(); }

void TMediaPlayer::Loaded() {
  TWinControl::Loaded();
  if (auto_open_) Open();
}

void TMediaPlayer::Open() {
  Close();
  try {
    device_ = std::make_unique<WaveDevice>(file_name_, [this] { Finished(); });
  } catch (const EMCIDeviceError& error) {
    error_ = 1;
    error_message_ = error.what();
    throw;
  }
  // Made after the device and reset before it, as its callback uses device_ without a null check.
  presence_ = std::make_unique<PresenceWatch>(
      Handle() != nullptr ? Handle()->window() : nullptr, kAwayAfter,
      [this](bool present) { device_->KeepReady(present); });
  error_ = 0;
  error_message_.clear();
}

void TMediaPlayer::Play() {
  if (device_ == nullptr) throw EMCIDeviceError("No MCI device open");
  // A 1500 ms sound standing at 1500 starts again from 0; one standing at 700 goes on from there.
  if (auto_rewind_ && device_->PositionMs() == device_->LengthMs()) device_->Seek(0);
  error_ = device_->Play();
  error_message_ = device_->ErrorText();
  presence_->Noted();
}

void TMediaPlayer::Close() {
  presence_.reset();
  device_.reset();
}

unsigned TMediaPlayer::Length() const { return device_ == nullptr ? 0 : device_->LengthMs(); }

unsigned TMediaPlayer::Position() const { return device_ == nullptr ? 0 : device_->PositionMs(); }

void TMediaPlayer::Finished() {
  notify_value_ = TMPNotifyValues::nvSuccessful;
  Dispatch(OnNotify, this);
}
