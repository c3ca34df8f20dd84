// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The comparisons the sound-server tests rely on tell a whole shot from a broken one: each
// fault a stream can make (a cut, a gap, a second start, a doubled shot) is seen as such.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/heard_sound.h"

namespace {

using Sound = std::vector<float>;

constexpr int kRate = 48000;

// A frame is a single float in these tests, so frame counts and sample indexes are the same thing.
Sound Silence(std::size_t frames) { return Sound(frames, 0.0f); }

Sound Join(std::initializer_list<Sound> parts) {
  Sound joined;
  for (const Sound& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// Takes the half-open range [from, to), which must lie within the sound: Slice(s, 100, n) drops
// the first 100 samples.
Sound Slice(const Sound& sound, std::size_t from, std::size_t to) {
  return Sound(sound.begin() + static_cast<std::ptrdiff_t>(from),
               sound.begin() + static_cast<std::ptrdiff_t>(to));
}

// Every sample scaled and truncated back to 16-bit steps, as a conversion through float does.
Sound Scaled(const Sound& sound, float gain) {
  Sound scaled;
  // Truncation goes toward zero. With gain 32767/32768 a sample of 0.5 becomes 16383.5 steps, then
  // 16383, one step below the original 16384; with 0.9 it becomes 14745, far off.
  for (float sample : sound) scaled.push_back(std::trunc(sample * gain * 32768.0f) / 32768.0f);
  return scaled;
}

// only_copies is stricter than copies: it also demands that nothing but silence surrounds the
// copies found.
struct ExactCase {
  std::string name;
  std::function<Sound(const Sound&)> heard;
  int copies;
  bool only_copies;
};

TEST(FindExactCopies, TellsWholeShotsFromBrokenOnes) {
  const Sound shot = NoiseBurst(kRate, 0.05);
  const std::size_t n = shot.size();
  const std::vector<ExactCase> cases = {
      {"whole",
       [](const Sound& s) {
         return Join({Silence(500), s, Silence(500)});
       },
       1, true},
      {"converted",
       [](const Sound& s) {
         return Join({Silence(7), Scaled(s, 32767.0f / 32768)});
       },
       1, true},
      {"two after another",
       [](const Sound& s) {
         return Join({s, Silence(300), s});
       },
       2, true},
      {"doubled",
       [](const Sound& s) {
         // The second copy begins on the frame right after the first ends, so no silence is needed
         // between whole copies.
         return Join({Silence(10), s, s});
       },
       2, true},
      {"start cut",
       [n](const Sound& s) {
         return Join({Silence(500), Slice(s, 100, n)});
       },
       0, false},
      {"end cut",
       [n](const Sound& s) {
         return Join({Silence(500), Slice(s, 0, n - 100), Silence(500)});
       },
       0, false},
      {"gap",
       [n](const Sound& s) {
         // Every sample of the shot is present, but 256 zeros push the rest late, so it is no
         // copy.
         return Join({Slice(s, 0, 1000), Silence(256), Slice(s, 1000, n), Silence(10)});
       },
       0, false},
      {"restarted",
       [n](const Sound& s) {
         // The whole shot does follow, yet the expected count is 0, because it starts straight
         // after half a shot instead of after silence or a whole copy.
         return Join({Slice(s, 0, n / 2), s});
       },
       0, false},
      {"quieter", [](const Sound& s) { return Scaled(s, 0.9f); }, 0, false},
      {"whole, then a stray click",
       [](const Sound& s) {
         // A single loud sample after the shot leaves the count at 1 and clears only_copies alone.
         return Join({s, Silence(100), Sound{0.5f}, Silence(100)});
       },
       1, false},
  };
  for (const ExactCase& c : cases) {
    const ExactCopies found = FindExactCopies(c.heard(shot), shot);
    EXPECT_EQ(found.copies, c.copies) << c.name << ": " << found.details;
    EXPECT_EQ(found.only_copies, c.only_copies) << c.name << ": " << found.details;
  }
}

// A shot-like sound: noise that dies away, quiet at its end.
Sound DyingNoise() {
  Sound sound = NoiseBurst(kRate, 0.4);
  for (std::size_t i = 0; i < sound.size(); ++i) {
    // The gain falls from 1 at the start to about 0.05 halfway and 0.0025 at the end. Starting the
    // product with -6.0 keeps it in floating point, so the unsigned index cannot wrap.
    sound[i] *= static_cast<float>(std::exp(-6.0 * i / sound.size()));
  }
  return sound;
}

TEST(AlignSound, SeesCutsGapsAndStraySoundsOfAResampledShot) {
  const Sound shot = DyingNoise();
  const std::size_t n = shot.size();
  const Alignment whole = AlignSound(Join({Silence(900), shot, Silence(900)}), shot);
  EXPECT_GT(whole.correlation, 0.999);
  EXPECT_GT(whole.worst_block_correlation, 0.999);
  EXPECT_EQ(whole.loud_frames, whole.expected_loud_frames);
  EXPECT_EQ(whole.stray_loud_frames, 0u);

  const Alignment tail_cut = AlignSound(Join({Silence(900), Slice(shot, 0, n - 600)}), shot);
  // Of the 600 frames cut, at least 500 must show up as missing, even though they come from the
  // quietest part of the shot.
  EXPECT_LE(tail_cut.loud_frames + 500, tail_cut.expected_loud_frames);

  const Alignment gap = AlignSound(
      Join({Silence(900), Slice(shot, 0, n / 2), Silence(240), Slice(shot, n / 2, n)}), shot);
  // The 240 inserted frames shift the second half, so no single offset fits both halves. The worst
  // block shows this.
  EXPECT_LT(gap.worst_block_correlation, 0.5);

  const Alignment doubled = AlignSound(Join({Silence(900), shot, shot}), shot);
  // One copy is matched to the shot, and the sound of the other must be counted as stray.
  EXPECT_GT(doubled.stray_loud_frames, 0u);
}

}  // namespace
