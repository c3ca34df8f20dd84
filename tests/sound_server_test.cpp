// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The shot as a player hears it on a desktop sound server: the real window in this process,
// playing through a private PipeWire or PulseAudio server (see sound_server_test_main.cpp),
// heard at the null sink's monitor.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/game_rules.h"
#include "harness/sound_server.h"
#include "platform/ground/executable_path.h"
#include "support/game_window.h"
#include "support/heard_sound.h"
#include "support/reported_errors.h"
#include "support/sound_server_under_test.h"

namespace {

using harness::MonitorRecording;
using harness::PlaybackStream;
using harness::SoundServerKind;

constexpr int kShotEndMs = 5000;
// Once the player has left, our stream lingers a little after a shot before it goes idle; the
// sink suspends a second after it has nothing to play. Both well within this.
constexpr int kIdleMs = 6000;

// Waits for `condition`, keeping the event loop running, for at most `ms`.
bool WaitFor(const std::function<bool()>& condition, int ms) {
  return QTest::qWaitFor(condition, ms);
}

// The game's playback stream, the one named after the game; null when the server lists none.
std::unique_ptr<PlaybackStream> OurStream() {
  for (PlaybackStream& stream : SoundServerUnderTest().PlaybackStreams()) {
    const auto name = stream.properties.find("application.name");
    if (name != stream.properties.end() && name->second == "Marrowtide") {
      return std::make_unique<PlaybackStream>(std::move(stream));
    }
  }
  return nullptr;
}

bool OurStreamIdle() {
  const std::unique_ptr<PlaybackStream> stream = OurStream();
  return stream != nullptr && !stream->active;
}

bool OurStreamActive() {
  const std::unique_ptr<PlaybackStream> stream = OurStream();
  return stream != nullptr && stream->active;
}

// The game's window, its shot open, with Start pressed.
class OnSoundServer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenGame());
    game_->PressStart();
  }

  void OpenGame() {
    ASSERT_TRUE(folder_.isValid());
    game_ = std::make_unique<GameWindow>();
    ASSERT_TRUE(player().IsOpen())
        << "the shot did not open: " << ::testing::PrintToString(TakeReportedErrors());
    player().OnNotify = [this](TObject*) { ++shots_ended_; };
  }

  void TearDown() override {
    game_.reset();
    EXPECT_EQ(TakeReportedErrors(), std::vector<std::string>{});
  }

  TMediaPlayer& player() const { return *game_->form().MediaPlayer1; }

  // Makes the shot a sound of our own: mono 16-bit at the server's 48 kHz, so that the
  // monitor hears exactly its samples.
  std::vector<float> UseNoiseShot(double seconds) {
    std::vector<float> noise = NoiseBurst(MonitorRecording::kRate, seconds);
    const std::string path = folder_.filePath("noise.wav").toStdString();
    WriteWavFile(path, MonitorRecording::kRate, noise);
    player().SetFileName(path);
    player().Open();
    return noise;
  }

  void HitSlot(int slot) {
    ArrangeNextTick(slot, (slot + 1) % 5);
    game_->Tick();
    game_->ClickTarget(slot);
  }

  bool WaitForShotsEnded(int count) {
    return WaitFor([this, count] { return shots_ended_ >= count; }, kShotEndMs);
  }

  // The player leaves the window, minimised, so nobody plays any more; and comes back.
  void Leave() const { game_->form().Handle()->showMinimized(); }
  void ComeBack() const { game_->form().Handle()->showNormal(); }

  // Once the player has left and the stream is idle again, nothing more of ours can sound: the
  // recording is complete.
  std::vector<float> HeardOnceIdle(std::unique_ptr<MonitorRecording> recording) {
    Leave();
    EXPECT_TRUE(WaitFor(OurStreamIdle, kIdleMs)) << "the stream is still playing";
    return recording->Stop();
  }

  // Expects exactly `copies` whole copies of `shot` on both channels of `heard`, and nothing
  // else.
  static void ExpectCopies(const std::vector<float>& heard, const std::vector<float>& shot,
                           int copies) {
    for (int channel = 0; channel < MonitorRecording::kChannels; ++channel) {
      const ExactCopies found =
          FindExactCopies(ChannelOf(heard, MonitorRecording::kChannels, channel), shot);
      EXPECT_EQ(found.copies, copies) << "channel " << channel << ": " << found.details;
      EXPECT_TRUE(found.only_copies) << "channel " << channel << ": " << found.details;
    }
  }

  QTemporaryDir folder_;
  std::unique_ptr<GameWindow> game_;
  int shots_ended_ = 0;
};

TEST_F(OnSoundServer, ShotArrivesAtTheSinkSampleForSample) {
  const std::vector<float> shot = UseNoiseShot(0.25);
  auto recording = SoundServerUnderTest().RecordMonitor();
  HitSlot(0);
  ASSERT_TRUE(WaitForShotsEnded(1));
  ExpectCopies(HeardOnceIdle(std::move(recording)), shot, 1);
  EXPECT_EQ(Score, 1);
}

TEST_F(OnSoundServer, ShippedShotArrivesWholeAtTheSink) {
  const std::vector<float> expected =
      ReadWavFile(ExtractFilePath(ExecutablePath()) + "gunshot.wav", MonitorRecording::kRate);
  auto recording = SoundServerUnderTest().RecordMonitor();
  HitSlot(0);
  ASSERT_TRUE(WaitForShotsEnded(1));
  const std::vector<float> heard = HeardOnceIdle(std::move(recording));
  for (int channel = 0; channel < MonitorRecording::kChannels; ++channel) {
    const Alignment alignment =
        AlignSound(ChannelOf(heard, MonitorRecording::kChannels, channel), expected);
    // Resampled by another resampler than ours, the whole shot still matches closely; a part
    // cut out, a gap or a second start does not.
    EXPECT_GT(alignment.correlation, 0.98) << "channel " << channel;
    EXPECT_GT(alignment.worst_block_correlation, 0.95) << "channel " << channel;
    EXPECT_NEAR(static_cast<double>(alignment.loud_frames),
                static_cast<double>(alignment.expected_loud_frames), 48.0)
        << "channel " << channel << ": the shot heard is not as long as the file's (frames at "
        << MonitorRecording::kRate << " Hz)";
    EXPECT_EQ(alignment.stray_loud_frames, 0u) << "channel " << channel;
  }
}

TEST_F(OnSoundServer, HitsDuringTheShotContinueIt) {
  const std::vector<float> shot = UseNoiseShot(0.5);
  auto recording = SoundServerUnderTest().RecordMonitor();
  HitSlot(0);
  // Each later hit lands while the shot plays, further into it each time.
  for (int slot = 1; slot < 4; ++slot) {
    const unsigned into_shot = 100u * static_cast<unsigned>(slot);
    ASSERT_TRUE(WaitFor([&] { return player().Position() >= into_shot; }, kShotEndMs));
    ASSERT_EQ(shots_ended_, 0) << "the shot ended before hit " << slot + 1;
    HitSlot(slot);
  }
  EXPECT_EQ(Score, 4);
  ASSERT_TRUE(WaitForShotsEnded(1));
  ExpectCopies(HeardOnceIdle(std::move(recording)), shot, 1);
  EXPECT_EQ(shots_ended_, 1);
}

// The next hit comes while the stream still lingers after the shot, or once it has gone idle
// and must wake.
TEST_F(OnSoundServer, HitAfterTheEndReplaysTheShotFromTheStart) {
  for (const bool wait_for_idle : {false, true}) {
    SCOPED_TRACE(wait_for_idle ? "after the stream went idle" : "while the stream lingers");
    shots_ended_ = 0;
    const std::vector<float> shot = UseNoiseShot(0.2);
    auto recording = SoundServerUnderTest().RecordMonitor();
    HitSlot(0);
    ASSERT_TRUE(WaitForShotsEnded(1));
    EXPECT_EQ(player().Position(), player().Length());
    if (wait_for_idle) {
      Leave();
      ASSERT_TRUE(WaitFor(OurStreamIdle, kIdleMs));
      ComeBack();
    }
    HitSlot(1);
    ASSERT_TRUE(WaitForShotsEnded(2));
    ExpectCopies(HeardOnceIdle(std::move(recording)), shot, 2);
  }
}

// The window open, Start not yet pressed.
class BeforeStart : public OnSoundServer {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenGame()); }
};

TEST_F(BeforeStart, StreamIsIdleUntilStartAndAgainOnceThePlayerLeaves) {
  harness::SoundServer& server = SoundServerUnderTest();
  // Before Start: open, not playing, and the sink free to suspend.
  ASSERT_NE(OurStream(), nullptr) << "no stream named Marrowtide on the server";
  EXPECT_TRUE(WaitFor(OurStreamIdle, kIdleMs)) << "the stream plays before Start";
  EXPECT_TRUE(WaitFor([&] { return server.SinkState() == "SUSPENDED"; }, kIdleMs))
      << "the sink is " << server.SinkState() << " before Start";

  // Start: someone plays, so the stream runs before any hit.
  game_->PressStart();
  EXPECT_TRUE(WaitFor(OurStreamActive, kShotEndMs)) << "the stream did not start with Start";
  HitSlot(0);
  ASSERT_TRUE(WaitForShotsEnded(1));

  // The player leaves: the stream goes idle, and the sink suspends.
  Leave();
  EXPECT_TRUE(WaitFor(OurStreamIdle, kIdleMs)) << "the stream still plays once the player left";
  EXPECT_TRUE(WaitFor([&] { return server.SinkState() == "SUSPENDED"; }, kIdleMs))
      << "the sink is " << server.SinkState() << " once the player left";
  EXPECT_NE(OurStream(), nullptr) << "the stream was closed instead of idled";

  // Back at the window, a press wakes it again; hidden, it goes idle.
  ComeBack();
  game_->ClickAt(200, 20);
  EXPECT_TRUE(WaitFor(OurStreamActive, kShotEndMs)) << "a press did not wake the stream";
  game_->form().Handle()->hide();
  EXPECT_TRUE(WaitFor(OurStreamIdle, kIdleMs)) << "the stream still plays with the window hidden";
}

// Between hits the stream keeps running, past the shot's linger, for as long as presses come;
// then it goes idle on its own.
TEST_F(OnSoundServer, StreamRunsBetweenHitsUntilNobodyHasPressedForAWhile) {
  HitSlot(0);
  ASSERT_TRUE(WaitForShotsEnded(1));
  const auto last_press = std::chrono::steady_clock::now();
  // Twice the shot's linger after its end.
  EXPECT_FALSE(WaitFor(OurStreamIdle, 2000)) << "the stream went idle while the player plays";
  const auto away = std::chrono::duration_cast<std::chrono::milliseconds>(
      TMediaPlayer::kAwayAfter - (std::chrono::steady_clock::now() - last_press));
  EXPECT_TRUE(WaitFor(OurStreamIdle, static_cast<int>(away.count()) + kIdleMs))
      << "the stream still plays once nobody has pressed for " << TMediaPlayer::kAwayAfter.count()
      << " s";
}

TEST_F(OnSoundServer, NextHitSoundsAfterTheServerRestarted) {
  const std::vector<float> shot = UseNoiseShot(0.2);
  HitSlot(0);
  ASSERT_TRUE(WaitForShotsEnded(1));

  ASSERT_NO_THROW(SoundServerUnderTest().Restart());
  auto recording = SoundServerUnderTest().RecordMonitor();
  HitSlot(1);
  EXPECT_EQ(Score, 2);
  ASSERT_TRUE(WaitForShotsEnded(2)) << "the shot did not play after the restart";
  ExpectCopies(HeardOnceIdle(std::move(recording)), shot, 1);
  EXPECT_EQ(player().Error(), 0) << player().ErrorMessage();
}

TEST_F(OnSoundServer, StreamNamesItselfForMixersAndTheDesktop) {
  // Each server's own keys and spelling of the role.
  const bool pipewire = SoundServerUnderTest().Kind() == SoundServerKind::kPipeWire;
  const std::map<std::string, std::string> wanted = {
      {"application.name", "Marrowtide"},
      {"media.role", pipewire ? "Game" : "game"},
      {pipewire ? "application.icon-name" : "application.icon_name", "marrowtide"}};
  const std::vector<PlaybackStream> streams = SoundServerUnderTest().PlaybackStreams();
  ASSERT_EQ(streams.size(), 1u) << "the game should have one stream, and nothing else plays";
  for (const auto& [key, value] : wanted) {
    const auto found = streams[0].properties.find(key);
    EXPECT_TRUE(found != streams[0].properties.end() && found->second == value)
        << key << " should be \"" << value << "\"; the stream's properties are "
        << ::testing::PrintToString(streams[0].properties);
  }
}

}  // namespace
