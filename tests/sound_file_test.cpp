// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Reading a shot sound and converting it to a stream's format, before any stream exists.

// The reader is the platform's own; its refusals are tested here without a stream.
#include "platform/media/shot/sound_file_p.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ground/exceptions.h"
#include "support/wav_file.h"

namespace {

class SoundFile : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  std::string Write(const Wav& wav) {
    const std::string path = folder_.filePath("gunshot.wav").toStdString();
    WriteFile(path, wav.Build());
    return path;
  }

  // The error ReadShotFile raises for `wav`, or "" when it reads.
  std::string ReadError(const Wav& wav) {
    try {
      ReadShotFile(Write(wav));
    } catch (const EMCIDeviceError& error) {
      return error.what();
    }
    return "";
  }

  QTemporaryDir folder_;
};

TEST_F(SoundFile, AMinuteIsTheLongestShot) {
  const struct {
    std::uint32_t rate;
    std::uint32_t frames;
    const char* error;
  } cases[] = {{100, 6000, ""},
               {100, 6001, "too long for a shot: 60 s"},
               {8000, 480000, ""},
               {1, 60, ""},
               {1, 61, "too long for a shot: 61 s"},
               {48000, 48000 * 61, "too long for a shot: 61 s"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate << " Hz");
    const std::string error = ReadError(PcmAt(c.rate, c.frames));
    if (*c.error == '\0') {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST_F(SoundFile, KeepsTheFileFormatAndWholeFramesOnly) {
  Wav wav = PcmAt(22050, 0);
  wav.channels = 2;
  wav.raw = true;
  wav.data = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0};  // two frames and a half
  const DecodedSound sound = ReadShotFile(Write(wav));
  EXPECT_EQ(sound.sample_format, AUDIO_S16LSB);
  EXPECT_EQ(sound.channels, 2);
  EXPECT_EQ(sound.rate, 22050);
  EXPECT_EQ(sound.bytes, (std::vector<std::uint8_t>{1, 0, 2, 0, 3, 0, 4, 0}));
}

DecodedSound Mono16(int rate, const std::vector<std::int16_t>& samples) {
  DecodedSound sound;
  sound.sample_format = AUDIO_S16SYS;
  sound.channels = 1;
  sound.rate = rate;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
  sound.bytes.assign(bytes, bytes + 2 * samples.size());
  return sound;
}

TEST(SoundConversion, SameRateCopiesEverySampleToEachChannel) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(static_cast<std::int16_t>(i * 30 - 15000));
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const PcmSound converted = ConvertSound(Mono16(22050, samples), {22050, channels}, "x.wav");
    EXPECT_EQ(converted.format.rate, 22050);
    EXPECT_EQ(converted.format.channels, channels);
    ASSERT_EQ(converted.Frames(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      for (int channel = 0; channel < channels; ++channel) {
        ASSERT_EQ(converted.samples[i * channels + channel], samples[i]) << i;
      }
    }
  }
}

// A sound keeps its length in time at the stream's rate, whatever its own rate.
TEST(SoundConversion, OtherRatesKeepTheDuration) {
  const struct {
    int rate;
    int frames;
  } cases[] = {{1, 2}, {10, 3}, {100, 30}, {8000, 800}, {44100, 4410}, {96000, 9600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    const std::vector<std::int16_t> samples(static_cast<std::size_t>(c.frames), 1000);
    const PcmSound converted = ConvertSound(Mono16(c.rate, samples), {48000, 2}, "x.wav");
    const double expected = 48000.0 * c.frames / c.rate;
    EXPECT_NEAR(static_cast<double>(converted.Frames()), expected, expected / 50 + 2);
  }
}

TEST(SoundConversion, NoFramesGiveAnEmptySound) {
  const PcmSound converted = ConvertSound(Mono16(44100, {}), {48000, 2}, "x.wav");
  EXPECT_EQ(converted.Frames(), 0u);
  EXPECT_EQ(converted.format.rate, 48000);
}

TEST(SoundConversion, ChannelsTheConverterCannotTakeAreRefusedNamingTheFile) {
  DecodedSound sound = Mono16(44100, std::vector<std::int16_t>(255 * 4, 1));
  sound.channels = 255;
  try {
    ConvertSound(sound, {48000, 2}, "/a/gunshot.wav");
    ADD_FAILURE() << "converted";
  } catch (const EMCIDeviceError& error) {
    EXPECT_NE(std::string(error.what()).find("/a/gunshot.wav cannot be converted"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
