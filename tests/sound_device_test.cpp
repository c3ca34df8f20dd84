// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The sound device as a player's machine may have it: none at all, or one that stops working
// after it opened. Either way the game goes on; only a missing device costs the hits.

#include <gtest/gtest.h>

#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include "game/game_rules.h"
#include "platform/ground/error_text.h"
// The platform's own: the test prepares the connection as the application object would.
#include "platform/media/outputs/sound_connection_p.h"
#include "support/game_window.h"
#include "support/reported_errors.h"
#include "support/without_sound.h"

namespace {

constexpr int kTimeoutMs = 10000;

class SoundDevice : public testing::Test {
 protected:
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

// Like a missing sound file: one error at start, one per hit, and no hit counts.
TEST_F(SoundDevice, NoDeviceAtAllGivesOneErrorAtStartAndOnePerHit) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  GameWindow game;
  const std::vector<std::string> at_start = TakeReportedErrors();
  ASSERT_EQ(at_start.size(), 1u);
  EXPECT_NE(at_start[0].find("no-such-driver"), std::string::npos) << at_start[0];
  EXPECT_EQ(at_start[0].back(), '.') << at_start[0];
  ExpectTheGameGoesOnWithoutSound(game, 4);
}

// No PipeWire, no PulseAudio (a runtime folder without their sockets, or PipeWire's library
// without its configuration; a server address where none listens) and no ALSA device (a
// configuration that defines none): the one error says what was tried and why each way was not
// there, whether the connection was begun as the application started or at the open.
TEST_F(SoundDevice, NoServerAndNoDeviceSaysWhatWasTried) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const std::string empty_config = runtime.filePath("asound.conf").toStdString();
  std::FILE* config = std::fopen(empty_config.c_str(), "w");
  ASSERT_NE(config, nullptr);
  std::fclose(config);
  ASSERT_TRUE(QDir(runtime.path()).mkdir("no-pipewire-config"));
  const char* runtime_before = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept = runtime_before != nullptr ? runtime_before : "";
  unsetenv("SDL_AUDIODRIVER");
  setenv("XDG_RUNTIME_DIR", runtime.path().toStdString().c_str(), 1);
  setenv("PULSE_SERVER", ("unix:" + runtime.filePath("none").toStdString()).c_str(), 1);
  setenv("ALSA_CONFIG_PATH", empty_config.c_str(), 1);
  struct Case {
    bool pipewire_configured;
    const char* pipewire_reason;
  };
  for (const Case& way : {Case{true, "PipeWire is not running (Host is down)"},
                          Case{false, "PipeWire could not start: No such file or directory"}}) {
    if (way.pipewire_configured) {
      unsetenv("PIPEWIRE_CONFIG_DIR");
    } else {
      setenv("PIPEWIRE_CONFIG_DIR", runtime.filePath("no-pipewire-config").toStdString().c_str(),
             1);
    }
    for (const bool begun_at_start : {true, false}) {
      SCOPED_TRACE(std::string(way.pipewire_reason) + (begun_at_start ? ", begun" : ""));
      if (begun_at_start) BeginSoundConnection({"test", "test"});
      GameWindow game;
      const std::vector<std::string> at_start = TakeReportedErrors();
      ASSERT_EQ(at_start.size(), 1u);
      EXPECT_EQ(at_start[0].rfind(std::string("No sound server found: ") + way.pipewire_reason +
                                      "; PulseAudio is not running. The default ALSA device "
                                      "could not be opened either: ",
                                  0),
                0u)
          << at_start[0];
      EXPECT_EQ(at_start[0].back(), '.') << at_start[0];
      EXPECT_FALSE(game.form().MediaPlayer1->IsOpen());
    }
  }
  if (runtime_before != nullptr) {
    setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  unsetenv("PIPEWIRE_CONFIG_DIR");
  unsetenv("PULSE_SERVER");
  unsetenv("ALSA_CONFIG_PATH");
}

// The disk driver drops its device when it cannot write the output: a device that opened and
// then went away, and cannot be opened again, as its folder is gone. Hits before and after
// count; the play error is kept, not reported.
TEST_F(SoundDevice, DeviceThatStopsAfterOpeningLosesNoHits) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
  GameWindow game;
  ASSERT_TRUE(TakeReportedErrors().empty());
  TMediaPlayer& player = *game.form().MediaPlayer1;
  ASSERT_TRUE(player.IsOpen());
  setenv("SDL_DISKAUDIOFILE", "/nonexistent/heard.raw", 1);
  game.PressStart();

  int hits = 0;
  const auto hit = [&game, &hits] {
    const int slot = hits % 5;
    ArrangeNextTick(slot, (slot + 1) % 5);
    game.Tick();
    game.ClickTarget(slot);
    ++hits;
    EXPECT_FALSE(game.TargetUp(slot));
    EXPECT_EQ(game.form().Label1->Caption(), std::to_string(hits));
  };
  // Hits go on while the device runs, until one finds it stopped.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        hit();
        return player.Error() != 0;
      },
      kTimeoutMs));
  for (int more = 0; more < 5; ++more) {
    hit();
    EXPECT_NE(player.Error(), 0);
  }
  EXPECT_FALSE(player.ErrorMessage().empty());
  EXPECT_EQ(ErrorBoxText(player.ErrorMessage()).back(), '.');
  EXPECT_EQ(Score, hits);
  EXPECT_TRUE(TakeReportedErrors().empty());
}

}  // namespace
