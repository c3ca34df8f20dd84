// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// A "gunshot.wav" that is not what the game shipped: damaged, odd, huge, a folder, unreadable.
// Opening it either works (where the file is a sound after all) or raises EMCIDeviceError with
// a readable text; never a crash or a hang, and the player stays usable afterwards.

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dispatch.h"
#include "platform/error_text.h"
#include "platform/exceptions.h"
#include "platform/form.h"
#include "platform/media_player.h"
#include "support/game_window.h"
#include "support/reported_errors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kTimeoutMs = 10000;

void PutLe(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutTag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The fields of a RIFF/WAVE file with one "fmt " and one "data" chunk, each of which a case
// may spoil. The declared sizes follow the real ones unless set.
struct Wav {
  std::uint16_t format_tag = 1;  // PCM
  std::uint16_t channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;
  std::uint32_t frames = 2205;  // 0.1 s
  std::int64_t riff_size = -1;
  std::int64_t data_size = -1;

  Bytes Build() const {
    const std::uint16_t block_align = static_cast<std::uint16_t>(channels * bits / 8);
    Bytes samples;
    for (std::uint32_t i = 0; i < frames * block_align; ++i) {
      samples.push_back(static_cast<std::uint8_t>(1 + i % 200));
    }
    Bytes out;
    PutTag(out, "RIFF");
    PutLe(out, riff_size >= 0 ? static_cast<std::uint32_t>(riff_size)
                              : static_cast<std::uint32_t>(36 + samples.size()),
          4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, format_tag, 2);
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * block_align, 4);
    PutLe(out, block_align, 2);
    PutLe(out, bits, 2);
    PutTag(out, "data");
    PutLe(out, data_size >= 0 ? static_cast<std::uint32_t>(data_size)
                              : static_cast<std::uint32_t>(samples.size()),
          4);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
  }
};

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What the player reads: a non-empty line of printable text that, with the full stop the error
// box adds, ends a sentence (and not with two stops).
void ExpectReadable(const std::string& message) {
  ASSERT_FALSE(message.empty());
  for (const char c : message) {
    EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << "control character in "
                                                                     << message;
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
  const HostileCase cases[] = {
      {"empty", {}, Outcome::kRefused},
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
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path_, c.bytes);
    OpenAndCheck(c.outcome);
    if (c.outcome == Outcome::kOpens) ExpectPlaysToTheEnd();
    player_->Close();
  }
  // The same player opens the good file afterwards.
  WriteFile(path_, good);
  OpenAndCheck(Outcome::kOpens);
  ExpectPlaysToTheEnd();
}

TEST_F(HostileSound, AFolderOfThatNameIsRefused) {
  std::filesystem::create_directory(path_);
  OpenAndCheck(Outcome::kRefused);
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
  ClockReadingFor(3, 4);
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
