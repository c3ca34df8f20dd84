// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// What runs on a sound stream's thread takes no lock and allocates nothing, so it never waits
// on the UI thread: the shot feed pulled while another thread plays, seeks and asks, and the
// real output's thread on the private sound server while the UI thread plays shot after shot.

#include <gtest/gtest.h>

#include <QTest>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "support/sound_server_under_test.h"
#include "support/thread_watch.h"
// The feed, the wake-up and the connection are the platform's own: the test watches the
// thread that pulls the feed, which the player does not show.
#include "platform/media/outputs/sound_connection_p.h"
#include "platform/media/shot/shot_feed_p.h"
#include "platform/media/shot/wake_up_p.h"

namespace {

constexpr int kTimeoutMs = 20000;

PcmSound Shot(int frames) {
  PcmSound sound;
  sound.format = {48000, 2};
  sound.samples.assign(static_cast<std::size_t>(2 * frames), 1000);
  return sound;
}

thread_watch::Counts Since(const thread_watch::Counts& before) {
  const thread_watch::Counts now = thread_watch::Current();
  return {now.heap_calls - before.heap_calls, now.mutex_locks - before.mutex_locks};
}

// The watch sees what it is to catch; else the tests below could not fail.
TEST(StreamThread, WatchSeesALockAndAnAllocation) {
  std::mutex mutex;
  thread_watch::Watch(true);
  const thread_watch::Counts before = thread_watch::Current();
  mutex.lock();
  mutex.unlock();
  // Through a volatile pointer, so the compiler cannot drop the pair.
  int* volatile block = new int(1);
  delete block;
  const thread_watch::Counts seen = Since(before);
  thread_watch::Watch(false);
  EXPECT_EQ(seen.mutex_locks, 1u);
  EXPECT_EQ(seen.heap_calls, 2u);
}

TEST(StreamThread, FeedPulledWhilePlayedElsewhereTakesNoLockAndAllocatesNothing) {
  WakeUp ended;
  std::atomic<int> ends{0};
  // Ends every few pulls, so the end's wake-up is exercised as often as the rest.
  ShotFeed feed(Shot(600), 4800, [&ended, &ends] {
    ended.Signal();
    ++ends;
  });
  std::atomic<bool> done{false};
  std::thread asker([&feed, &done] {
    while (!done) {
      if (feed.PositionFrames() == feed.LengthFrames()) feed.Seek(0);
      feed.Play();
      [[maybe_unused]] const bool state = feed.Playing() || feed.Idle() || feed.SilentFrames() > 0;
    }
  });
  std::array<std::int16_t, 2 * 256> out{};
  thread_watch::Watch(true);
  const thread_watch::Counts before = thread_watch::Current();
  // Pulls on until the other thread has played the shot many times, however late it starts.
  for (int i = 0; i < 50000 || ends < 1000; ++i) feed.Fill(out.data(), 256);
  const thread_watch::Counts seen = Since(before);
  thread_watch::Watch(false);
  done = true;
  asker.join();

  EXPECT_EQ(seen.heap_calls, 0u);
  EXPECT_EQ(seen.mutex_locks, 0u);
  EXPECT_GT(ended.Take(), 0u);
}

// A source that watches the thread pulling it: each pull, and the rest of each cycle of that
// thread from one pull to the next (the output's callback and the library around it), counted
// once the stream is running.
class WatchedSource : public SoundSource {
 public:
  explicit WatchedSource(ShotFeed& feed) : feed_(feed) {}

  bool Fill(std::int16_t* out, std::size_t frames) override {
    if (pulls_ == 0) thread_watch::Watch(true);
    const thread_watch::Counts start = thread_watch::Current();
    if (pulls_ > kSettlingPulls) {
      cycle_.heap_calls += start.heap_calls - last_end_.heap_calls;
      cycle_.mutex_locks += start.mutex_locks - last_end_.mutex_locks;
    }
    const bool busy = feed_.Fill(out, frames);
    last_end_ = thread_watch::Current();
    pull_.heap_calls += last_end_.heap_calls - start.heap_calls;
    pull_.mutex_locks += last_end_.mutex_locks - start.mutex_locks;
    ++pulls_;
    return busy;
  }
  bool Idle() const override { return feed_.Idle(); }

  int Pulls() const { return pulls_; }
  // Read once the output is gone.
  const thread_watch::Counts& InPulls() const { return pull_; }
  const thread_watch::Counts& BetweenPulls() const { return cycle_; }

 private:
  // The first cycles may still set the stream up.
  static constexpr int kSettlingPulls = 10;

  ShotFeed& feed_;
  std::atomic<int> pulls_{0};
  thread_watch::Counts last_end_;
  thread_watch::Counts pull_;
  thread_watch::Counts cycle_;
};

TEST(StreamThread, OutputThreadTakesNoLockAndAllocatesNothingWhileShotsPlay) {
  std::unique_ptr<SoundOutput> output =
      ConnectSoundOutput({48000, 2}, {"stream_thread_test", "stream_thread_test"});
  WakeUp ended;
  ShotFeed feed(Shot(2400), 48000, [&ended] { ended.Signal(); });
  WatchedSource source(feed);
  output->SetSource(&source);
  std::uint64_t ends = 0;
  // Shot after shot, as hits come, with the position asked all the while.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        ends += ended.Take();
        if (!feed.Playing()) {
          feed.Seek(0);
          const std::size_t silent = feed.SilentFrames();
          feed.Play();
          EXPECT_TRUE(output->Start(silent).Succeeded());
        }
        return source.Pulls() > 150 && ends >= 3;
      },
      kTimeoutMs));
  output.reset();

  EXPECT_EQ(source.InPulls().heap_calls, 0u);
  EXPECT_EQ(source.InPulls().mutex_locks, 0u);
  // PulseAudio runs its whole main loop on the thread that pulls, with its own locks and
  // memory blocks; only PipeWire's real-time thread is the output's callback alone.
  if (SoundServerUnderTest().Kind() == harness::SoundServerKind::kPipeWire) {
    EXPECT_EQ(source.BetweenPulls().heap_calls, 0u);
    EXPECT_EQ(source.BetweenPulls().mutex_locks, 0u);
  }
}

}  // namespace
