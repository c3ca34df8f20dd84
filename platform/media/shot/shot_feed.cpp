// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/shot/shot_feed_p.h"

#include <algorithm>
#include <utility>

namespace {

// The word: the playing flag in the top bit, the position in the 31 below, the linger left in
// the low 32.
constexpr std::uint64_t kPlayingBit = std::uint64_t{1} << 63;
constexpr int kPositionShift = 32;
constexpr std::uint64_t kLowMask = 0xffff'ffffu;
// The constructor clamps the linger to this, so that it cannot spill into the position's bits.
constexpr std::size_t kMostLinger = kLowMask;

}  // namespace

ShotFeed::ShotFeed(PcmSound sound, std::size_t linger_frames, std::function<void()> on_end)
    : sound_(std::move(sound)),
      length_frames_(std::min(sound_.Frames(), kMostFrames)),
      linger_frames_(std::min(linger_frames, kMostLinger)),
      on_end_(std::move(on_end)) {}

// Masks nothing, so the position must be at most kMostFrames and the linger at most kMostLinger.
// Playing at position 2 with a linger of 5 packs to 0x8000'0002'0000'0005.
std::uint64_t ShotFeed::Pack(const State& state) {
  return (state.playing ? kPlayingBit : 0) | (std::uint64_t{state.position} << kPositionShift) |
         std::uint64_t{state.linger_left};
}

ShotFeed::State ShotFeed::Unpack(std::uint64_t word) {
  return {(word & kPlayingBit) != 0,
          static_cast<std::size_t>((word & ~kPlayingBit) >> kPositionShift),
          static_cast<std::size_t>(word & kLowMask)};
}

template <typename Change>
ShotFeed::State ShotFeed::Update(Change change) {
  // A failed exchange reloads `seen`, and `change` then runs again on a fresh copy, so it may
  // touch nothing but the state it is given.
  std::uint64_t seen = state_.load(std::memory_order_acquire);
  State before;
  State after;
  do {
    before = Unpack(seen);
    after = before;
    change(after);
  } while (!state_.compare_exchange_weak(seen, Pack(after), std::memory_order_acq_rel,
                                         std::memory_order_acquire));
  return before;
}

std::size_t ShotFeed::PositionFrames() const { return Load().position; }

void ShotFeed::Seek(std::size_t frame) {
  Update([this, frame](State& state) { state.position = std::min(frame, length_frames_); });
}

// Does not rewind: played at the end, the next Fill copies no sound, clears the flag and calls
// on_end_ again.
void ShotFeed::Play() {
  Update([this](State& state) {
    state.playing = true;
    state.linger_left = linger_frames_;
  });
}

bool ShotFeed::Playing() const { return Load().playing; }

std::size_t ShotFeed::SilentFrames() const {
  return Playing() ? 0 : silent_frames_.load(std::memory_order_relaxed);
}

bool ShotFeed::Fill(std::int16_t* out, std::size_t frames) {
  // Moves the position on before copying, so a Seek that lands during the copy holds for the next
  // Fill. With 1000 frames, position 900 and 256 asked for, it moves by 100 and playing stops.
  const State before = Update([this, frames](State& state) {
    if (state.playing) {
      state.position += std::min(length_frames_ - state.position, frames);
      state.playing = state.position != length_frames_;
    } else {
      state.linger_left -= std::min(state.linger_left, frames);
    }
  });
  const std::size_t channels = static_cast<std::size_t>(sound_.format.channels);
  std::size_t copied = 0;
  bool busy = true;
  if (before.playing) {
    // The samples never change, so they are read after the position moved on.
    copied = std::min(length_frames_ - before.position, frames);
    std::copy_n(sound_.samples.begin() + static_cast<std::ptrdiff_t>(before.position * channels),
                copied * channels, out);
    // The silence that pads out the last buffer counts too: 156 frames in that example.
    silent_frames_.store(frames - copied, std::memory_order_relaxed);
  } else {
    // False once this call uses up the linger: 256 left and 256 asked for ends it.
    busy = before.linger_left > frames;
    const std::size_t silent = silent_frames_.load(std::memory_order_relaxed);
    // Stops at SIZE_MAX instead of wrapping, which also keeps the initial "never gave any".
    silent_frames_.store(silent + std::min(frames, SIZE_MAX - silent), std::memory_order_relaxed);
  }
  std::fill(out + copied * channels, out + frames * channels, std::int16_t{0});
  // Judged from `before`, so a Seek or Play during the copy cannot hide the end that was reached.
  if (before.playing && before.position + copied == length_frames_ && on_end_) on_end_();
  return busy || held_.load(std::memory_order_acquire);
}

bool ShotFeed::Idle() const {
  const State state = Load();
  return !state.playing && state.linger_left == 0 && !held_.load(std::memory_order_acquire);
}
