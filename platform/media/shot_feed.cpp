// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/shot_feed.h"

#include <algorithm>
#include <utility>

// Hands one sound to the stream's thread piece by piece. Play raises a flag and refills the linger
// count; Fill then copies from the position, and after the end gives silence and runs the linger
// count down until Idle is true. mutex_ guards the position, flag and counters, while the sound
// and lengths are const and read without it.
ShotFeed::ShotFeed(PcmSound sound, std::size_t linger_frames, std::function<void()> on_end)
    : sound_(std::move(sound)),
      length_frames_(sound_.Frames()),
      linger_frames_(linger_frames),
      on_end_(std::move(on_end)) {}

std::size_t ShotFeed::PositionFrames() const {
  const std::lock_guard lock(mutex_);
  return position_;
}

void ShotFeed::Seek(std::size_t frame) {
  const std::lock_guard lock(mutex_);
  position_ = std::min(frame, length_frames_);
}

void ShotFeed::Play() {
  const std::lock_guard lock(mutex_);
  playing_ = true;
  linger_left_ = linger_frames_;
}

bool ShotFeed::Playing() const {
  const std::lock_guard lock(mutex_);
  return playing_;
}

// Read this before Play, which makes it 0, as WaveDevice::Play does.
std::size_t ShotFeed::SilentFrames() const {
  const std::lock_guard lock(mutex_);
  return playing_ ? 0 : silent_frames_;
}

bool ShotFeed::Fill(std::int16_t* out, std::size_t frames) {
  const std::size_t channels = static_cast<std::size_t>(sound_.format.channels);
  std::size_t copied = 0;
  bool ended = false;
  bool busy = true;
  {
    const std::lock_guard lock(mutex_);
    if (playing_) {
      copied = std::min(length_frames_ - position_, frames);
      std::copy_n(sound_.samples.begin() + static_cast<std::ptrdiff_t>(position_ * channels),
                  copied * channels, out);
      position_ += copied;
      if (position_ == length_frames_) {
        playing_ = false;
        ended = true;
      }
      // Silence after the sound counts too: 100 frames left in a 480-frame Fill leave 380.
      silent_frames_ = frames - copied;
    } else {
      linger_left_ -= std::min(linger_left_, frames);
      busy = linger_left_ > 0;
      silent_frames_ += std::min(frames, SIZE_MAX - silent_frames_);
    }
  }
  std::fill(out + copied * channels, out + frames * channels, std::int16_t{0});
  // Called with the lock released, so the callback may use this feed without deadlock.
  if (ended && on_end_) on_end_();
  return busy;
}

bool ShotFeed::Idle() const {
  const std::lock_guard lock(mutex_);
  return !playing_ && linger_left_ == 0;
}
