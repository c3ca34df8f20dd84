// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/media/sound_format.h"
#include "platform/media/sound_source.h"

// One sound and its play position, shared between the thread that asks for it to play and the
// stream's thread that pulls it. Playing runs from the position to the end, then stops; the
// stream is kept busy with silence for `linger_frames` more frames, so a quick next play does
// not wait for a stream to wake, and may then go idle.
class ShotFeed : public SoundSource {
 public:
  // `on_end` runs on the stream's thread each time playing reaches the end.
  ShotFeed(PcmSound sound, std::size_t linger_frames, std::function<void()> on_end);

  const SoundFormat& Format() const { return sound_.format; }
  std::size_t LengthFrames() const { return length_frames_; }
  std::size_t PositionFrames() const;
  // Moves the position to `frame`, clamped to the length.
  void Seek(std::size_t frame);
  // Plays from the current position; while playing, changes nothing.
  void Play();
  // True from Play until the end is reached.
  bool Playing() const;
  // Frames of silence Fill gave since it last gave sound, SIZE_MAX if it never gave any; 0
  // while playing.
  std::size_t SilentFrames() const;

  bool Fill(std::int16_t* out, std::size_t frames) override;
  bool Idle() const override;

 private:
  const PcmSound sound_;
  const std::size_t length_frames_;
  const std::size_t linger_frames_;
  const std::function<void()> on_end_;

  mutable std::mutex mutex_;
  std::size_t position_ = 0;
  bool playing_ = false;
  std::size_t linger_left_ = 0;
  std::size_t silent_frames_ = SIZE_MAX;
};
