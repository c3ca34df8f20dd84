// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The real game binary on a private X server and a private PipeWire server, played as a player
// would: closing the window ends the process at once whatever the sound and the server are
// doing, a server that does not answer does not hold the start, and a sanitizer build plays
// and closes without a report. Then the game on each way to sound a machine may have, heard.
//
// Each test runs a copy of the game in a folder of its own, with the "gunshot.wav" it needs
// beside it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QPoint>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/game_screen.h"
#include "harness/child_process.h"
#include "harness/sound_server.h"
#include "harness/x_display.h"
#include "support/heard_sound.h"

// MARROWTIDE_EXECUTABLE, MARROWTIDE_BACKGROUND and MARROWTIDE_SHOT (the shipped gunshot) come
// from the build (tests/e2e/CMakeLists.txt).

namespace {

using e2e::Clock;
using e2e::MillisecondsSince;
using e2e::PollUntil;
using std::chrono::milliseconds;
using std::chrono::seconds;

// From the close to the end of the process. The aim is about a tenth of this; the bound only
// says the process did not wait for the sound or the server.
constexpr auto kPromptExit = milliseconds(1000);
// From the last press until the game's stream is idle: nobody has pressed for 5 s, then the
// shot's linger, then the server's answer.
constexpr auto kNobodyPlays = seconds(15);

class GameOnSoundServer : public testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<harness::TempDirectory>();
    try {
      StartSound();
      x_ = std::make_unique<harness::VirtualServer>(800, 600, temp_->Path() + "/xvfb.log");
      screen_ = std::make_unique<e2e::GameScreen>(*x_, MARROWTIDE_BACKGROUND);
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
    folder_ = temp_->Path() + "/game";
    std::filesystem::create_directory(folder_);
    std::filesystem::copy_file(MARROWTIDE_EXECUTABLE, folder_ + "/marrowtide");
  }

  void TearDown() override {
    if (HasFailure() && temp_) {
      std::cerr << "--- game output ---\n"
                << harness::ReadTextFile(temp_->Path() + "/game.log") << "---\n";
      if (sound_) std::cerr << sound_->Logs();
    }
    game_.reset();
    x_.reset();
    sound_.reset();
  }

  // Starts the sound server the game plays on.
  virtual void StartSound() {
    sound_ = std::make_unique<harness::SoundServer>(harness::SoundServerKind::kPipeWire);
  }
  // Points the game at it, as a desktop session would.
  virtual void ReachSound(harness::ChildOptions& options) const { sound_->ApplyTo(options); }

  void UseShippedShot() { std::filesystem::copy_file(MARROWTIDE_SHOT, folder_ + "/gunshot.wav"); }

  // Starts the game from its folder, playing on the private servers as on a desktop.
  void Launch() {
    harness::ChildOptions options;
    ReachSound(options);
    options.environment["DISPLAY"] = x_->Name();
    options.environment["QT_QPA_PLATFORM"] = "xcb";
    options.unset_environment.push_back("SDL_AUDIODRIVER");
    for (const auto& [name, value] : environment_) options.environment[name] = value;
    options.working_directory = temp_->Path();
    options.output_file = temp_->Path() + "/game.log";
    launched_ = Clock::now();
    game_ = std::make_unique<harness::ChildProcess>(
        std::vector<std::string>{folder_ + "/marrowtide"}, options);
  }

  bool Running() const { return game_->Running(); }

  // The first window titled Marrowtide to come up within `timeout`, or 0.
  unsigned long FirstWindow(milliseconds timeout) {
    std::vector<unsigned long> windows;
    screen_->WaitForGameWindows(
        timeout, [this] { return Running(); }, &windows);
    return windows.empty() ? 0 : windows.front();
  }

  bool IsGameWindow(unsigned long window) const {
    const e2e::Geometry geometry = screen_->GeometryOf(window);
    return geometry.width == e2e::kClientArea.width() &&
           geometry.height == e2e::kClientArea.height();
  }

  // Waits for the game window (no box at start), painted.
  void WaitForTheWindow() {
    window_ = FirstWindow(seconds(15));
    ASSERT_NE(window_, 0u) << "no window within 15 s";
    ASSERT_TRUE(IsGameWindow(window_)) << "an error box at start";
    const e2e::Geometry geometry = screen_->GeometryOf(window_);
    screen_->SetWindowOrigin(QPoint(geometry.x, geometry.y));
    QImage painted;
    ASSERT_TRUE(screen_->WaitUntilPainted(&painted))
        << "the window did not show the background within 10 s";
  }

  // Waits for the game window, presses Start and hits a target.
  void StartAndHit() {
    ASSERT_NO_FATAL_FAILURE(WaitForTheWindow());
    ASSERT_TRUE(screen_->ClickAt(e2e::kStartButton));
    bool scored = false;
    screen_->HitATarget(
        Clock::now() + seconds(40), [this] { return Running(); }, &scored);
    ASSERT_TRUE(Running()) << "the game ended before a hit";
    ASSERT_TRUE(scored) << "no hit scored within 40 s of Start";
    ASSERT_EQ(screen_->GameWindows().size(), 1u) << "an error box came up on the shot";
  }

  // The files mapped into the game's process whose names hold any of `names`.
  std::set<std::string> MappedFilesNamed(const std::vector<std::string>& names) const {
    std::ifstream maps("/proc/" + std::to_string(game_->Pid()) + "/maps");
    std::set<std::string> found;
    std::string line;
    while (std::getline(maps, line)) {
      const std::size_t path = line.find('/');
      if (path == std::string::npos) continue;
      for (const std::string& name : names) {
        if (line.find(name, path) != std::string::npos) found.insert(line.substr(path));
      }
    }
    return found;
  }

  // The game's stream as the server lists it, if it does.
  std::optional<harness::PlaybackStream> OurStream() const {
    for (const harness::PlaybackStream& stream : sound_->PlaybackStreams()) {
      const auto name = stream.properties.find("application.name");
      if (name != stream.properties.end() && name->second == "Marrowtide") return stream;
    }
    return std::nullopt;
  }

  // Whether the game's stream is running now.
  bool StreamActive() const {
    const std::optional<harness::PlaybackStream> stream = OurStream();
    return stream && stream->active;
  }

  bool StreamIdle() const {
    const std::optional<harness::PlaybackStream> stream = OurStream();
    return stream && !stream->active;
  }

  // Closes `window` as a window manager does and expects the process to end promptly with
  // exit code 0; prints how long it took.
  void CloseAndExpectPromptExit(unsigned long window, const std::string& situation) {
    ASSERT_TRUE(x_->AcceptsDeleteWindow(window));
    const auto closing = Clock::now();
    ASSERT_NO_THROW(x_->SendDeleteWindow(window));
    const std::optional<int> status = game_->WaitForExit(seconds(10));
    const long long exit_ms = MillisecondsSince(closing);
    ASSERT_TRUE(status.has_value()) << "the game still runs 10 s after the close " << situation;
    std::cout << "[real sound] exited " << exit_ms << " ms after the close " << situation << "\n";
    EXPECT_LE(exit_ms, kPromptExit.count()) << "the close " << situation << " waited";
    ASSERT_TRUE(WIFEXITED(*status)) << "the game was ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << "the game's exit code";
  }

  std::unique_ptr<harness::TempDirectory> temp_;
  std::unique_ptr<harness::SoundServer> sound_;
  std::unique_ptr<harness::VirtualServer> x_;
  std::unique_ptr<e2e::GameScreen> screen_;
  std::unique_ptr<harness::ChildProcess> game_;
  std::string folder_;
  // Set for the game beside the servers' variables.
  std::map<std::string, std::string> environment_;
  Clock::time_point launched_;
  unsigned long window_ = 0;
};

// A legal sound at a very low rate lasts seconds in a few frames; it still plays when the
// window is closed.
class LowRateShot : public GameOnSoundServer, public testing::WithParamInterface<int> {};

TEST_P(LowRateShot, CloseWhileItPlaysEndsTheProcessAtOnce) {
  const int rate = GetParam();
  WriteWavFile(folder_ + "/gunshot.wav", rate, NoiseBurst(rate, 3.0));
  Launch();
  ASSERT_NO_FATAL_FAILURE(StartAndHit());
  ASSERT_TRUE(PollUntil(seconds(2), [&] { return StreamActive(); }))
      << "the " << rate << " Hz shot is not playing after the hit";
  CloseAndExpectPromptExit(window_, "while a " + std::to_string(rate) + " Hz shot plays");
}

INSTANTIATE_TEST_SUITE_P(Rates, LowRateShot, testing::Values(1, 10),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Hz";
                         });

TEST_F(GameOnSoundServer, CloseWithTheServerFrozenMidGameEndsTheProcessAtOnce) {
  UseShippedShot();
  Launch();
  ASSERT_NO_FATAL_FAILURE(StartAndHit());
  sound_->Freeze();
  // Hits go on scoring while the server does not answer.
  bool scored = false;
  screen_->HitATarget(
      Clock::now() + seconds(40), [this] { return Running(); }, &scored);
  ASSERT_TRUE(Running()) << "the game ended on a hit with the server frozen";
  ASSERT_TRUE(scored) << "no hit scored with the server frozen";
  ASSERT_EQ(screen_->GameWindows().size(), 1u) << "an error box came up with the server frozen";
  CloseAndExpectPromptExit(window_, "with the server frozen");
}

TEST_F(GameOnSoundServer, StartWithTheServerFrozenShowsTheBoxThenTheWindow) {
  UseShippedShot();
  sound_->Freeze();
  Launch();
  // The sound cannot open: its box comes first, within a few seconds, then the window.
  const unsigned long box = FirstWindow(seconds(5));
  const long long box_ms = MillisecondsSince(launched_);
  ASSERT_NE(box, 0u) << "no window within 5 s of the start with the server frozen";
  ASSERT_FALSE(IsGameWindow(box)) << "the game window came without an error box";
  std::cout << "[real sound] the error box came " << box_ms
            << " ms after the start with the server frozen\n";
  ASSERT_NO_THROW(x_->SendDeleteWindow(box));
  unsigned long window = 0;
  ASSERT_TRUE(PollUntil(seconds(5), [&] {
    for (unsigned long shown : screen_->GameWindows()) {
      if (IsGameWindow(shown)) window = shown;
    }
    return window != 0 || !Running();
  })) << "no game window within 5 s of closing the box";
  ASSERT_TRUE(Running());
  CloseAndExpectPromptExit(window, "after a start with the server frozen");
}

// The stream is idle until Start, then runs for the player at the small period the game asks
// for, or at the one the user set in PIPEWIRE_LATENCY, which wins.
class AskedLatency : public GameOnSoundServer, public testing::WithParamInterface<const char*> {};

TEST_P(AskedLatency, StreamRunsFromStartAtTheAskedPeriod) {
  const std::string users = GetParam();
  if (!users.empty()) environment_["PIPEWIRE_LATENCY"] = users;
  UseShippedShot();
  Launch();
  ASSERT_NO_FATAL_FAILURE(WaitForTheWindow());
  ASSERT_TRUE(PollUntil(seconds(5), [&] { return OurStream().has_value(); }))
      << "no stream named Marrowtide on the server";
  EXPECT_TRUE(StreamIdle()) << "the stream runs before Start";
  ASSERT_TRUE(screen_->ClickAt(e2e::kStartButton));
  EXPECT_TRUE(PollUntil(seconds(5), [&] { return StreamActive(); }))
      << "the stream did not start with Start";
  const std::optional<harness::PlaybackStream> stream = OurStream();
  ASSERT_TRUE(stream.has_value());
  const auto latency = stream->properties.find("node.latency");
  ASSERT_NE(latency, stream->properties.end());
  EXPECT_EQ(latency->second, users.empty() ? "64/48000" : users);
}

INSTANTIATE_TEST_SUITE_P(Latencies, AskedLatency, testing::Values("", "512/48000"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param == '\0' ? "Ours" : "Users");
                         });

// On PipeWire the game plays through PipeWire's own client library: PulseAudio's and SDL's,
// which it falls back on without PipeWire, are never loaded, neither for the first frame nor
// for a shot.
TEST_F(GameOnSoundServer, PlaysThroughPipeWireWithoutLoadingTheFallbackLibraries) {
  UseShippedShot();
  Launch();
  ASSERT_NO_FATAL_FAILURE(StartAndHit());
  ASSERT_TRUE(PollUntil(kNobodyPlays, [&] { return StreamIdle(); }));
  ASSERT_FALSE(MappedFilesNamed({"libpipewire-0.3.so"}).empty())
      << "the game does not map PipeWire's library: the check below would see nothing";
  EXPECT_EQ(MappedFilesNamed({"libpulse", "libSDL2"}), std::set<std::string>{});
}

// In the sanitizer build this is the run a desktop session sees: LeakSanitizer checks at the
// exit, with the suite's suppressions; any report fails the exit code and shows in the output.
TEST_F(GameOnSoundServer, PlaysAndClosesWithoutASanitizerReport) {
  UseShippedShot();
  Launch();
  ASSERT_NO_FATAL_FAILURE(StartAndHit());
  // The shot plays to its end and, once nobody plays, the stream goes idle.
  ASSERT_TRUE(PollUntil(kNobodyPlays, [&] { return StreamIdle(); }));
  CloseAndExpectPromptExit(window_, "after a shot");
  const std::string output = harness::ReadTextFile(temp_->Path() + "/game.log");
  for (const char* report : {"Sanitizer", "runtime error:"}) {
    EXPECT_EQ(output.find(report), std::string::npos) << "a sanitizer report:\n" << output;
  }
}

// The ways to sound, each as a player's machine has it; the game finds its way itself.
enum class SoundWay {
  kPipeWire,
  // A PulseAudio desktop with PipeWire's library but not its configuration (nothing there
  // pulls pipewire-bin): the configuration folder is an empty one.
  kPulseAudioWithPipeWireLibraryOnly,
  kPulseAudio,
  // No sound server the game can find, and ALSA's default device. This machine has no sound
  // card, and alsa-lib's null and file devices keep no time, so the device is alsa-lib's
  // PulseAudio plugin, which a configuration of the test's own points at a private server.
  kAlsa,
};

std::string NameOf(SoundWay way) {
  switch (way) {
    case SoundWay::kPipeWire:
      return "PipeWire";
    case SoundWay::kPulseAudioWithPipeWireLibraryOnly:
      return "PulseAudioWithPipeWireLibraryOnly";
    case SoundWay::kPulseAudio:
      return "PulseAudio";
    case SoundWay::kAlsa:
      return "Alsa";
  }
  return {};
}

bool AlsaPulsePluginInstalled() {
  for (const auto& library : std::filesystem::directory_iterator("/usr/lib")) {
    if (std::filesystem::exists(library.path() / "alsa-lib/libasound_module_pcm_pulse.so")) {
      return true;
    }
  }
  return false;
}

class OnEachSoundWay : public GameOnSoundServer, public testing::WithParamInterface<SoundWay> {
 protected:
  void StartSound() override {
    if (GetParam() == SoundWay::kPipeWire) {
      // Periods of about 21 ms, so that a busy machine does not break the shot heard.
      harness::SoundServerOptions options;
      options.min_quantum_frames = 1024;
      sound_ = std::make_unique<harness::SoundServer>(harness::SoundServerKind::kPipeWire, options);
      return;
    }
    sound_ = std::make_unique<harness::SoundServer>(harness::SoundServerKind::kPulseAudio);
    nothing_ = temp_->Path() + "/nothing";
    std::filesystem::create_directory(nothing_);
    std::filesystem::permissions(nothing_, std::filesystem::perms::owner_all);
    if (GetParam() == SoundWay::kAlsa && !AlsaPulsePluginInstalled()) {
      throw std::runtime_error(
          "alsa-lib's PulseAudio plugin, the test's ALSA device, is not installed "
          "(libasound2-plugins)");
    }
    alsa_config_ = temp_->Path() + "/asound.conf";
    const std::string server = sound_->ClientEnvironment().at("PULSE_SERVER");
    std::ofstream(alsa_config_) << "pcm.!default { type pulse server \"" << server << "\" device \""
                                << harness::SoundServer::kSinkName << "\" }\n"
                                << "ctl.!default { type pulse server \"" << server << "\" }\n";
  }

  void ReachSound(harness::ChildOptions& options) const override {
    if (GetParam() != SoundWay::kAlsa) {
      sound_->ApplyTo(options);
      if (GetParam() == SoundWay::kPulseAudioWithPipeWireLibraryOnly) {
        options.environment["PIPEWIRE_CONFIG_DIR"] = nothing_;
      }
      return;
    }
    options.unset_environment = sound_->ClientUnsetEnvironment();
    options.unset_environment.push_back("PULSE_SERVER");
    options.environment["XDG_RUNTIME_DIR"] = nothing_;
    options.environment["XDG_CONFIG_HOME"] = nothing_;
    options.environment["ALSA_CONFIG_PATH"] = alsa_config_;
  }

  // The names of the playback streams on the server: the game's alone.
  std::vector<std::string> StreamNames() const {
    std::vector<std::string> names;
    for (const harness::PlaybackStream& stream : sound_->PlaybackStreams()) {
      const auto name = stream.properties.find("application.name");
      names.push_back(name != stream.properties.end() ? name->second : "");
    }
    return names;
  }

  // Hits a target, after Start when `first`, and expects the shipped shot to be heard whole.
  void HitAndHear(bool first) {
    SCOPED_TRACE(first ? "the first hit" : "a hit after the restart");
    const std::vector<float> shot = ReadWavFile(MARROWTIDE_SHOT, harness::MonitorRecording::kRate);
    std::unique_ptr<harness::MonitorRecording> recording;
    ASSERT_NO_THROW(recording = sound_->RecordMonitor());
    if (first) {
      ASSERT_NO_FATAL_FAILURE(StartAndHit());
    } else {
      bool scored = false;
      screen_->HitATarget(
          Clock::now() + seconds(40), [this] { return Running(); }, &scored);
      ASSERT_TRUE(scored) << "no hit scored within 40 s";
      ASSERT_EQ(screen_->GameWindows().size(), 1u) << "an error box came up on the shot";
    }
    const auto whole = [&shot](const std::vector<float>& heard) {
      const Alignment alignment =
          AlignSound(ChannelOf(heard, harness::MonitorRecording::kChannels, 0), shot);
      return alignment.loud_frames + 48 >= alignment.expected_loud_frames;
    };
    EXPECT_TRUE(PollUntil(seconds(10), [&] { return whole(recording->SoFar()); }))
        << "the shot was not heard whole within 10 s of the hit";
    const std::vector<float> heard = recording->Stop();
    // The ALSA device plays at the shot's own rate, so the server resamples, by a filter of its
    // own: the whole shot matches less closely (0.976 to 0.997 measured), and the filter rings
    // for a few frames before the shot's first sample, which starts at full strength. A gap or
    // a cut still breaks a block, and a second sound is still stray.
    const bool server_resamples = GetParam() == SoundWay::kAlsa;
    const double like_the_file = server_resamples ? 0.95 : 0.98;
    const std::size_t ringing = server_resamples ? 32 : 0;
    for (int channel = 0; channel < harness::MonitorRecording::kChannels; ++channel) {
      const Alignment alignment =
          AlignSound(ChannelOf(heard, harness::MonitorRecording::kChannels, channel), shot);
      EXPECT_GT(alignment.correlation, like_the_file) << "channel " << channel;
      EXPECT_GT(alignment.worst_block_correlation, 0.95) << "channel " << channel;
      EXPECT_LE(alignment.stray_loud_frames, ringing) << "channel " << channel;
    }
  }

  std::string nothing_;
  std::string alsa_config_;
};

// No box at start, the shot heard whole at the sink through the way expected, and heard
// again once the server has restarted.
TEST_P(OnEachSoundWay, ShotIsHeardAndHeardAgainAfterTheServerRestarts) {
  UseShippedShot();
  Launch();
  ASSERT_NO_FATAL_FAILURE(HitAndHear(true));
  // Its stream is its own, or the ALSA plugin's where it plays to ALSA.
  const std::string name =
      GetParam() == SoundWay::kAlsa ? "ALSA plug-in [marrowtide]" : "Marrowtide";
  EXPECT_EQ(StreamNames(), std::vector<std::string>{name}) << "on " << NameOf(GetParam());
  ASSERT_NO_THROW(sound_->Restart());
  ASSERT_NO_FATAL_FAILURE(HitAndHear(false));
  ASSERT_TRUE(Running());
}

INSTANTIATE_TEST_SUITE_P(Ways, OnEachSoundWay,
                         testing::Values(SoundWay::kPipeWire,
                                         SoundWay::kPulseAudioWithPipeWireLibraryOnly,
                                         SoundWay::kPulseAudio, SoundWay::kAlsa),
                         [](const testing::TestParamInfo<SoundWay>& info) {
                           return NameOf(info.param);
                         });

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
