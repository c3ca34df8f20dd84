// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/media/outputs/sound_format_p.h"
#include "platform/media/outputs/sound_source_p.h"

// One sound and its play position, shared between the thread that asks for it to play (the UI
// thread) and the stream's thread that pulls it. Playing runs from the position to the end,
// then stops; the stream is kept busy with silence for `linger_frames` more frames, so a quick
// next play does not wait for a stream to wake, and may then go idle. While held, the stream is
// kept busy whatever plays, so that a play is heard within the stream's next period.
//
// No lock: the playing flag, the position and the linger left are one atomic word that each
// side changes by compare-and-swap, so the stream's thread never waits on the UI thread, and
// Fill allocates nothing.
class ShotFeed : public SoundSource {
 public:
  // The longest sound a feed plays, in frames (an hour and more at the highest rate); the rest
  // of a longer one is cut.
  static constexpr std::size_t kMostFrames = (std::size_t{1} << 31) - 1;

  // `on_end` runs on the stream's thread each time playing reaches the end, so it must take no
  // lock, allocate nothing and call no Qt (WakeUp::Signal does none of that).
  ShotFeed(PcmSound sound, std::size_t linger_frames, std::function<void()> on_end);

  // Any thread.
  const SoundFormat& Format() const { return sound_.format; }
  std::size_t LengthFrames() const { return length_frames_; }
  std::size_t PositionFrames() const;
  // Moves the position to `frame`, clamped to the length. Any thread.
  void Seek(std::size_t frame);
  // Plays from the current position; while playing, changes nothing. Any thread.
  void Play();
  // True from Play until the end is reached. Any thread.
  bool Playing() const;
  // Keeps the stream busy from now on, or lets it go idle once the linger is over. Any thread.
  void Hold(bool held) { held_.store(held, std::memory_order_release); }
  // Frames of silence Fill gave since it last gave sound, SIZE_MAX if it never gave any; 0
  // while playing. Any thread.
  std::size_t SilentFrames() const;

  // The stream's thread, one call at a time.
  bool Fill(std::int16_t* out, std::size_t frames) override;
  // Any thread.
  bool Idle() const override;

 private:
  // What the word holds: the playing flag, the position, and the linger left.
  struct State {
    bool playing = false;
    std::size_t position = 0;
    std::size_t linger_left = 0;
  };
  static std::uint64_t Pack(const State& state);
  static State Unpack(std::uint64_t word);
  State Load() const { return Unpack(state_.load(std::memory_order_acquire)); }
  // Applies `change` to the state until no other thread came between; returns the state it
  // was applied to.
  template <typename Change>
  State Update(Change change);

  const PcmSound sound_;
  const std::size_t length_frames_;
  const std::size_t linger_frames_;
  const std::function<void()> on_end_;

  std::atomic<std::uint64_t> state_{0};
  static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
  // Written by Fill only.
  std::atomic<std::size_t> silent_frames_{SIZE_MAX};
  std::atomic<bool> held_{false};
};
