// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The shot as a stream pulls it: sound from the position, then silence; the end noticed once;
// busy for a while after, then idle until the next play.

// The feed is the platform's own; no public header shows the shot as a stream pulls it.
#include "platform/media/shot/shot_feed_p.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A stereo sound of `frames` frames whose samples count up from 1, so each is told apart.
PcmSound Counting(int frames) {
  PcmSound sound;
  sound.format = {48000, 2};
  for (int i = 0; i < 2 * frames; ++i) sound.samples.push_back(static_cast<std::int16_t>(i + 1));
  return sound;
}

// What one pull of `frames` frames hands the stream, and whether it asked to stay busy.
struct Pull {
  std::vector<std::int16_t> out;
  bool busy;
};

Pull PullFrom(ShotFeed& feed, std::size_t frames) {
  // Filled with a mark, so a sample the feed did not write shows.
  Pull pull{std::vector<std::int16_t>(2 * frames, -1), false};
  pull.busy = feed.Fill(pull.out.data(), frames);
  return pull;
}

std::vector<std::int16_t> Samples(int first, int count) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < count; ++i) samples.push_back(static_cast<std::int16_t>(first + i));
  return samples;
}

TEST(ShotFeed, SilentAndIdleUntilPlayed) {
  int ends = 0;
  ShotFeed feed(Counting(10), 100, [&ends] { ++ends; });
  EXPECT_TRUE(feed.Idle());
  const Pull pull = PullFrom(feed, 4);
  EXPECT_EQ(pull.out, std::vector<std::int16_t>(8, 0));
  EXPECT_FALSE(pull.busy);
  EXPECT_EQ(feed.PositionFrames(), 0u);
  EXPECT_EQ(ends, 0);
}

TEST(ShotFeed, PlaysFromThePositionToTheEndThenSilence) {
  const struct {
    std::size_t seek;
    std::size_t pull;
    int first_sample;  // of the sound in the pull
    int sound_samples;
  } cases[] = {{0, 4, 1, 8},
               {4, 4, 9, 8},
               {6, 8, 13, 8},
               {10, 3, 0, 0},
               {99, 3, 0, 0},
               // Pulls that end exactly where the sound ends.
               {0, 10, 1, 20},
               {6, 4, 13, 8},
               {9, 1, 19, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.seek << ", " << c.pull << " frames");
    int ends = 0;
    ShotFeed feed(Counting(10), 0, [&ends] { ++ends; });
    feed.Seek(c.seek);
    feed.Play();
    const Pull pull = PullFrom(feed, c.pull);
    std::vector<std::int16_t> expected = Samples(c.first_sample, c.sound_samples);
    expected.resize(2 * c.pull, 0);
    EXPECT_EQ(pull.out, expected);
    const bool at_end = c.seek + c.pull >= 10;
    EXPECT_EQ(feed.PositionFrames(), at_end ? 10u : c.seek + c.pull);
    EXPECT_EQ(feed.Playing(), !at_end);
    EXPECT_EQ(ends, at_end ? 1 : 0);
    if (at_end) {
      // Noticed once: the pulls after the end give silence and no second notice.
      EXPECT_EQ(PullFrom(feed, 3).out, std::vector<std::int16_t>(6, 0));
      EXPECT_EQ(ends, 1);
    }
  }
}

TEST(ShotFeed, PlayWhilePlayingGoesOnAndTheEndComesOnce) {
  int ends = 0;
  ShotFeed feed(Counting(10), 0, [&ends] { ++ends; });
  feed.Play();
  EXPECT_EQ(PullFrom(feed, 3).out, Samples(1, 6));
  feed.Play();
  EXPECT_EQ(PullFrom(feed, 3).out, Samples(7, 6));
  std::vector<std::int16_t> tail = Samples(13, 8);
  tail.resize(12, 0);
  EXPECT_EQ(PullFrom(feed, 6).out, tail);
  PullFrom(feed, 6);
  EXPECT_EQ(ends, 1);
}

// Sounds of no frames, or whose samples are fewer than a frame, play as silence and end.
TEST(ShotFeed, ASoundWithoutWholeFramesEndsAtTheFirstPull) {
  for (const int samples : {0, 1}) {
    SCOPED_TRACE(samples);
    PcmSound sound;
    sound.format = {48000, 2};
    sound.samples.assign(static_cast<std::size_t>(samples), 7);
    int ends = 0;
    ShotFeed feed(std::move(sound), 0, [&ends] { ++ends; });
    EXPECT_EQ(feed.LengthFrames(), 0u);
    feed.Play();
    EXPECT_EQ(PullFrom(feed, 4).out, std::vector<std::int16_t>(8, 0));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(feed.Playing());
  }
}

TEST(ShotFeed, StaysBusyForTheLingerAfterTheEndThenGoesIdle) {
  ShotFeed feed(Counting(10), 100, nullptr);
  feed.Play();
  EXPECT_TRUE(PullFrom(feed, 10).busy);
  EXPECT_FALSE(feed.Idle());
  EXPECT_TRUE(PullFrom(feed, 60).busy);
  EXPECT_FALSE(PullFrom(feed, 60).busy);
  EXPECT_TRUE(feed.Idle());
  // A play wakes it again, for a whole linger.
  feed.Play();
  EXPECT_FALSE(feed.Idle());
  PullFrom(feed, 10);
  EXPECT_TRUE(PullFrom(feed, 99).busy);
  EXPECT_FALSE(PullFrom(feed, 1).busy);
}

// Held, the stream stays busy with silence for as long as the hold lasts, before and after a
// sound; let go, it goes idle once the linger is over.
TEST(ShotFeed, HeldStaysBusyUntilLetGoThenLingers) {
  ShotFeed feed(Counting(10), 100, nullptr);
  feed.Hold(true);
  EXPECT_FALSE(feed.Idle());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(PullFrom(feed, 1000).busy) << "pull " << i;
  feed.Play();
  EXPECT_TRUE(PullFrom(feed, 1000).busy);
  EXPECT_TRUE(PullFrom(feed, 1000).busy);
  EXPECT_FALSE(feed.Idle());
  feed.Hold(false);
  EXPECT_TRUE(feed.Idle()) << "the linger was spent while held";
  EXPECT_FALSE(PullFrom(feed, 1).busy);

  // Let go within the linger, the linger's rest still counts.
  feed.Hold(true);
  feed.Play();
  PullFrom(feed, 10);
  feed.Hold(false);
  EXPECT_FALSE(feed.Idle());
  EXPECT_TRUE(PullFrom(feed, 99).busy);
  EXPECT_FALSE(PullFrom(feed, 1).busy);
}

// What a stream may have queued since the last sound: the silence given after it.
TEST(ShotFeed, CountsTheSilenceGivenSinceTheLastSound) {
  ShotFeed feed(Counting(10), 1000, nullptr);
  PullFrom(feed, 5);
  EXPECT_EQ(feed.SilentFrames(), SIZE_MAX);
  feed.Play();
  EXPECT_EQ(feed.SilentFrames(), 0u);
  PullFrom(feed, 4);
  EXPECT_EQ(feed.SilentFrames(), 0u);
  // The pull that reaches the end gives 6 frames of sound and 2 of silence.
  PullFrom(feed, 8);
  EXPECT_EQ(feed.SilentFrames(), 2u);
  PullFrom(feed, 30);
  EXPECT_EQ(feed.SilentFrames(), 32u);
}

}  // namespace
