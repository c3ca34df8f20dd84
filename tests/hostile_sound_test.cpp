// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A "gunshot.wav" that is not what the game shipped: damaged, odd, huge, a folder, unreadable.
// Opening it either works (where the file is a sound after all) or raises EMCIDeviceError with
// a readable text; never a crash or a hang, and the player stays usable afterwards.

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/components/form.h"
#include "platform/ground/dispatch.h"
#include "platform/ground/error_text.h"
#include "platform/ground/exceptions.h"
#include "platform/media/media_player.h"
#include "support/game_window.h"
#include "support/reported_errors.h"
#include "support/wav_file.h"

namespace {

constexpr int kTimeoutMs = 10000;

// An 8-bit companded sound (A-law is tag 6, mu-law tag 7).
Wav Companded(std::uint16_t tag) {
  Wav wav;
  wav.format_tag = tag;
  wav.bits = 8;
  return wav;
}

// Sample data for an ADPCM sound: `blocks` blocks of `block_align` bytes, each beginning with
// a plausible header, so that only the block sizes can be wrong.
Bytes AdpcmBlocks(std::uint16_t block_align, int blocks) {
  Bytes data;
  for (int block = 0; block < blocks; ++block) {
    for (std::uint16_t i = 0; i < block_align; ++i) {
      data.push_back(static_cast<std::uint8_t>(i < 2 ? 0 : 0x11 * (i % 15)));
    }
  }
  return data;
}

// A mono ADPCM sound of format `tag` whose blocks are `block_align` bytes, declaring
// `frames_per_block` frames each; the format's own extension fields follow.
Wav Adpcm(std::uint16_t tag, std::uint16_t block_align, std::uint16_t frames_per_block,
          int blocks) {
  Wav wav;
  wav.format_tag = tag;
  wav.bits = 4;
  wav.block_align = block_align;
  wav.extended = true;
  PutLe(wav.extension, frames_per_block, 2);
  wav.raw = true;
  wav.data = AdpcmBlocks(block_align, blocks);
  return wav;
}

// IMA ADPCM (tag 0x11).
Wav ImaAdpcm(std::uint16_t block_align, std::uint16_t frames_per_block, int blocks = 8) {
  return Adpcm(0x11, block_align, frames_per_block, blocks);
}

// MS ADPCM (tag 2), with the seven standard coefficient pairs.
Wav MsAdpcm(std::uint16_t block_align, std::uint16_t frames_per_block, int blocks = 8) {
  Wav wav = Adpcm(2, block_align, frames_per_block, blocks);
  PutLe(wav.extension, 7, 2);
  const int coefficients[][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                 {240, 0}, {460, -208}, {392, -232}};
  for (const auto& pair : coefficients) {
    PutLe(wav.extension, static_cast<std::uint16_t>(pair[0]), 2);
    PutLe(wav.extension, static_cast<std::uint16_t>(pair[1]), 2);
  }
  return wav;
}

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// What the player reads: a non-empty line of printable text that, with the full stop the error
// box adds, ends a sentence (and not with two stops).
void ExpectReadable(const std::string& message) {
  ASSERT_FALSE(message.empty());
  for (const char c : message) {
    EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        << "control character in " << message;
  }
  const std::string shown = ErrorBoxText(message);
  EXPECT_NE(std::string(".!)").find(shown.back()), std::string::npos) << shown;
  EXPECT_FALSE(shown.size() >= 2 && shown.substr(shown.size() - 2) == "..") << shown;
}

// After a failed open the player is closed, and a hit's Play says so rather than crash.
void ExpectClosedAndSayingSo(TMediaPlayer& player) {
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(player.Length(), 0u);
  try {
    player.Play();
    ADD_FAILURE() << "played while closed";
  } catch (const EMCIDeviceError& error) {
    EXPECT_EQ(ErrorBoxText(error.what()), "No MCI device open.");
  }
}

enum class Outcome { kRefused, kOpens };

struct HostileCase {
  const char* name;
  Bytes bytes;
  Outcome outcome;
  // Part of what a refusal says, where it matters which check refused.
  const char* says = "";
};

class HostileSound : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    path_ = folder_.filePath("gunshot.wav").toStdString();
    player_ = new TMediaPlayer(&owner_);
  }

  // Opens path_ and checks the outcome; returns the error text ("" when it opened).
  std::string OpenAndCheck(Outcome outcome) {
    player_->SetFileName(path_);
    std::string message;
    try {
      player_->Open();
    } catch (const EMCIDeviceError& error) {
      message = error.what();
    }
    if (outcome == Outcome::kRefused) {
      EXPECT_FALSE(message.empty()) << "opened";
      ExpectReadable(message);
      EXPECT_EQ(player_->Error(), 1);
      EXPECT_EQ(player_->ErrorMessage(), message);
      ExpectClosedAndSayingSo(*player_);
    } else {
      EXPECT_EQ(message, "");
      EXPECT_TRUE(player_->IsOpen());
      EXPECT_EQ(player_->Error(), 0);
    }
    return message;
  }

  // Plays the open sound to its end.
  void ExpectPlaysToTheEnd() {
    int notices = 0;
    player_->OnNotify = [&notices](TObject*) { ++notices; };
    player_->Play();
    EXPECT_EQ(player_->Error(), 0) << player_->ErrorMessage();
    EXPECT_TRUE(QTest::qWaitFor([&notices] { return notices == 1; }, kTimeoutMs));
    EXPECT_EQ(player_->Position(), player_->Length());
    player_->OnNotify = nullptr;
  }

  QTemporaryDir folder_;
  std::string path_;
  TForm owner_{nullptr};
  TMediaPlayer* player_ = nullptr;  // owned by owner_
};

TEST_F(HostileSound, DamagedFilesAreRefusedWithATextOrPlayed) {
  const Bytes good = Wav{}.Build();
  Wav huge_data;
  huge_data.data_size = 0xFFFFFFF0;
  Wav huge_riff;
  huge_riff.riff_size = 0xFFFFFFF0;
  Wav no_channels;
  no_channels.channels = 0;
  Wav no_rate;
  no_rate.rate = 0;
  Wav unknown_tag;
  unknown_tag.format_tag = 0x7A7A;
  Wav odd_bits;
  odd_bits.bits = 7;
  Wav no_frames;
  no_frames.frames = 0;
  Wav half_a_frame;
  half_a_frame.raw = true;
  half_a_frame.data = {0x40};
  Wav half_a_stereo_frame;
  half_a_stereo_frame.channels = 2;
  half_a_stereo_frame.raw = true;
  half_a_stereo_frame.data = {0x40, 0x40};
  Wav many_channels;
  many_channels.channels = 255;
  many_channels.frames = 100;
  Wav float64;
  float64.format_tag = 3;
  float64.bits = 64;
  Wav float32;
  float32.format_tag = 3;
  float32.bits = 32;
  float32.raw = true;
  float32.data.assign(4 * 2205, 0);
  for (std::size_t i = 3; i < float32.data.size(); i += 4) float32.data[i] = 0x3e;  // 0.125..
  const HostileCase cases[] = {
      {"empty", {}, Outcome::kRefused, "is empty"},
      {"not a sound", {'h', 'e', 'l', 'l', 'o', '\n'}, Outcome::kRefused},
      {"cut inside the RIFF header", Cut(good, 10), Outcome::kRefused},
      {"cut inside the fmt chunk", Cut(good, 30), Outcome::kRefused},
      {"cut before the data chunk", Cut(good, 36), Outcome::kRefused},
      {"cut inside the data", Cut(good, good.size() / 2), Outcome::kOpens},
      {"data chunk declares 4 GB", huge_data.Build(), Outcome::kOpens},
      {"RIFF chunk declares 4 GB", huge_riff.Build(), Outcome::kOpens},
      {"zero channels", no_channels.Build(), Outcome::kRefused},
      {"zero sample rate", no_rate.Build(), Outcome::kRefused},
      {"unknown format tag", unknown_tag.Build(), Outcome::kRefused},
      {"7 bits per sample", odd_bits.Build(), Outcome::kRefused},
      {"no frames at all", no_frames.Build(), Outcome::kOpens},
      {"half a frame", half_a_frame.Build(), Outcome::kOpens},
      {"half a stereo frame", half_a_stereo_frame.Build(), Outcome::kOpens},
      {"1 Hz, for 2205 s", PcmAt(1, 2205).Build(), Outcome::kRefused, "too long for a shot"},
      {"10 Hz, for 220 s", PcmAt(10, 2205).Build(), Outcome::kRefused, "too long for a shot"},
      {"100 Hz, for 61 s", PcmAt(100, 6100).Build(), Outcome::kRefused, "too long for a shot"},
      {"1 Hz, for 1 s", PcmAt(1, 1).Build(), Outcome::kOpens},
      {"10 Hz, for 0.3 s", PcmAt(10, 3).Build(), Outcome::kOpens},
      {"100 Hz, for 0.3 s", PcmAt(100, 30).Build(), Outcome::kOpens},
      {"4,294,967,295 Hz", PcmAt(4294967295u, 2205).Build(), Outcome::kRefused},
      {"255 channels", many_channels.Build(), Outcome::kRefused},
      {"A-law", Companded(6).Build(), Outcome::kOpens},
      {"mu-law", Companded(7).Build(), Outcome::kOpens},
      {"32-bit float", float32.Build(), Outcome::kOpens},
      {"64-bit float", float64.Build(), Outcome::kOpens},
      {"IMA ADPCM", ImaAdpcm(256, 505).Build(), Outcome::kOpens},
      {"IMA ADPCM, blocks of 0 bytes", ImaAdpcm(0, 505).Build(), Outcome::kRefused},
      {"IMA ADPCM, blocks shorter than their header", ImaAdpcm(3, 505).Build(), Outcome::kRefused},
      {"IMA ADPCM, more frames a block than its bytes hold", ImaAdpcm(256, 65535).Build(),
       Outcome::kRefused},
      {"IMA ADPCM, a last block cut short", Cut(ImaAdpcm(256, 505).Build(), 60 + 7 * 256 + 9),
       Outcome::kOpens},
      {"MS ADPCM", MsAdpcm(256, 500).Build(), Outcome::kOpens},
      {"MS ADPCM, blocks of 0 bytes", MsAdpcm(0, 500).Build(), Outcome::kRefused},
      {"MS ADPCM, blocks shorter than their header", MsAdpcm(6, 500).Build(), Outcome::kRefused},
      {"MS ADPCM, more frames a block than its bytes hold", MsAdpcm(256, 65535).Build(),
       Outcome::kRefused},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path_, c.bytes);
    const std::string message = OpenAndCheck(c.outcome);
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    if (c.outcome == Outcome::kOpens) ExpectPlaysToTheEnd();
    player_->Close();
  }
  // The same player opens the good file afterwards.
  WriteFile(path_, good);
  OpenAndCheck(Outcome::kOpens);
  ExpectPlaysToTheEnd();
}

// Nothing but a regular file is read: a named pipe that nobody writes would hold the open for
// ever, a device might never end. Each is refused at once, by name.
TEST_F(HostileSound, WhatIsNotARegularFileIsRefusedAtOnceNamingIt) {
  const struct {
    const char* kind;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"a socket",
       [](const std::string& path) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(path.size(), sizeof(address.sun_path));
         path.copy(address.sun_path, path.size());
         const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(listener, 0);
         ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
         close(listener);
       }},
      {"a device",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove_all(path_);
    c.make(path_);
    const auto start = std::chrono::steady_clock::now();
    const std::string message = OpenAndCheck(Outcome::kRefused);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(message.find(path_), std::string::npos) << message;
    EXPECT_NE(message.find(c.kind), std::string::npos) << message;
  }
}

// A file of a gigabyte (sparse, so the test stays cheap) with a good header declaring all of it
// as samples: refused from its length, before a byte of it is read or decoded.
TEST_F(HostileSound, AHugeFileIsRefusedBeforeItIsRead) {
  Wav header = PcmAt(44100, 0);
  header.data_size = (1u << 30) - 44;
  WriteFile(path_, header.Build());
  std::filesystem::resize_file(path_, 1u << 30);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  const std::string message = OpenAndCheck(Outcome::kRefused);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_NE(message.find("too large for a shot: 1024 MiB"), std::string::npos) << message;
  // The peak resident size, in KiB, grew by less than a sixteenth of the file.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);
}

TEST_F(HostileSound, AFileThatCannotBeReadIsRefusedNamingIt) {
  WriteFile(path_, Wav{}.Build());
  std::filesystem::permissions(path_, std::filesystem::perms::none);
  // Root reads past permission bits; the open then runs with an ordinary user's file access
  // (the file-system user id is this thread's own), which the bits do stop.
  const bool as_root = geteuid() == 0;
  if (as_root) {
    std::filesystem::permissions(folder_.path().toStdString(),
                                 std::filesystem::perms::owner_all |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec);
    setfsuid(65534);
    if (setfsuid(65534) != 65534) GTEST_SKIP() << "running as root, and cannot drop file access";
  }
  const bool readable = std::ifstream(path_).is_open();
  std::string message;
  if (!readable) message = OpenAndCheck(Outcome::kRefused);
  if (as_root) setfsuid(0);
  ASSERT_FALSE(readable) << "a file without read permission could be read";
  EXPECT_NE(message.find(path_), std::string::npos) << message;
}

TEST_F(HostileSound, AMinuteLongShotOpensAndPlaysFromTheStart) {
  Wav minute;
  minute.channels = 2;
  minute.rate = 44100;
  minute.frames = 60 * 44100;
  WriteFile(path_, minute.Build());
  OpenAndCheck(Outcome::kOpens);
  EXPECT_EQ(player_->Length(), 60000u);
  player_->Play();
  EXPECT_EQ(player_->Error(), 0) << player_->ErrorMessage();
  EXPECT_TRUE(QTest::qWaitFor([this] { return player_->Position() > 0; }, kTimeoutMs));
  EXPECT_LT(player_->Position(), player_->Length());
  // Closing while it sounds is at once.
  player_->Close();
  EXPECT_FALSE(player_->IsOpen());
}

// The game itself, with its shot swapped for a damaged one after start: the open reports, and
// every hit then reports "No MCI device open." and scores nothing, until a good file opens.
TEST_F(HostileSound, GameGoesOnAfterADamagedShotAndRecoversWithAGoodOne) {
  GameWindow game;
  ASSERT_TRUE(TakeReportedErrors().empty());
  TMediaPlayer& player = *game.form().MediaPlayer1;
  const std::string shipped = player.FileName();
  WriteFile(path_, Cut(Wav{}.Build(), 30));
  player.SetFileName(path_);
  Dispatch([&player](TObject*) { player.Open(); }, &player);
  const std::vector<std::string> at_open = TakeReportedErrors();
  ASSERT_EQ(at_open.size(), 1u);
  ExpectReadable(at_open[0]);

  game.PressStart();
  ArrangeNextTick(3, 4);
  game.Tick();
  for (int click = 0; click < 3; ++click) {
    game.ClickTarget(3);
    EXPECT_EQ(TakeReportedErrors(), std::vector<std::string>{"No MCI device open."});
    EXPECT_TRUE(game.TargetUp(3));
  }
  EXPECT_EQ(game.form().Label1->Caption(), "");

  player.SetFileName(shipped);
  player.Open();
  game.ClickTarget(3);
  EXPECT_TRUE(TakeReportedErrors().empty());
  EXPECT_FALSE(game.TargetUp(3));
  EXPECT_EQ(game.form().Label1->Caption(), "1");
}

}  // namespace
