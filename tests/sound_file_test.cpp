// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Reading a shot sound and converting it to a stream's format, before any stream exists.

// The reader is the platform's own; its refusals are tested here without a stream.
#include "platform/media/shot/sound_file_p.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "platform/ground/exceptions.h"
#include "platform/media/shot/sound_conversion_p.h"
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
  EXPECT_EQ(sound.channels, 2);
  EXPECT_EQ(sound.rate, 22050);
  EXPECT_EQ(sound.samples,
            (std::vector<float>{1 / 32768.0f, 2 / 32768.0f, 3 / 32768.0f, 4 / 32768.0f}));
}

DecodedSound Mono16(int rate, const std::vector<std::int16_t>& samples) {
  DecodedSound sound;
  sound.channels = 1;
  sound.rate = rate;
  for (const std::int16_t sample : samples) sound.samples.push_back(sample / 32768.0f);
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

// A sine of `amplitude` at `hertz`, `frames` frames at `rate`.
DecodedSound Sine(int rate, double hertz, double amplitude, int frames) {
  DecodedSound sound;
  sound.channels = 1;
  sound.rate = rate;
  for (int i = 0; i < frames; ++i) {
    sound.samples.push_back(
        static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hertz * i / rate)));
  }
  return sound;
}

// How far `converted`, away from its ends, lies from the sine it should be, in dB of the sine.
double SineErrorDb(const PcmSound& converted, double hertz, double amplitude) {
  double error = 0.0;
  double signal = 0.0;
  const std::size_t edge = converted.format.rate / 100;
  for (std::size_t i = edge; i + edge < converted.Frames(); ++i) {
    const double expected =
        amplitude * std::sin(2 * std::numbers::pi * hertz * i / converted.format.rate);
    const double difference = converted.samples[i * converted.format.channels] / 32768.0 - expected;
    error += difference * difference;
    signal += expected * expected;
  }
  return 10 * std::log10(error / signal);
}

// Up and down, across the band the lower rate holds: the resampled sine is the sine.
TEST(SoundConversion, ResampledSinesStayCloseToTheSine) {
  const struct {
    int from;
    int to;
    double hertz;
  } cases[] = {{44100, 48000, 100},
               {44100, 48000, 1000},
               {44100, 48000, 10000},
               {44100, 48000, 18000},
               {48000, 44100, 1000},
               {48000, 44100, 17000},
               {22050, 48000, 8000},
               {96000, 48000, 15000},
               {8000, 48000, 3000},
               // Rates whose output frames fall on too many fractions of an input frame for a
               // row each: the filter is interpolated between rows.
               {44101, 48000, 5000},
               {44102, 48000, 5000},
               {48000, 44102, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hertz << " Hz, " << c.from << " to " << c.to);
    const PcmSound converted = ConvertSound(Sine(c.from, c.hertz, 0.5, c.from / 2), {c.to, 1}, "x");
    EXPECT_LT(SineErrorDb(converted, c.hertz, 0.5), -70.0);
  }
}

// What lies above the lower rate's band is gone rather than folded back into it.
TEST(SoundConversion, ResamplingDownRemovesWhatTheLowerRateCannotHold) {
  const PcmSound converted = ConvertSound(Sine(48000, 23000, 0.5, 24000), {22050, 1}, "x");
  double power = 0.0;
  for (const std::int16_t sample : converted.samples) power += sample / 32768.0 * sample / 32768.0;
  EXPECT_LT(10 * std::log10(power / converted.Frames() / 0.125), -70.0);
}

TEST(SoundConversion, AConstantStaysThatConstant) {
  const std::vector<std::int16_t> samples(4410, 10000);
  const PcmSound converted = ConvertSound(Mono16(44100, samples), {48000, 1}, "x.wav");
  for (std::size_t i = 100; i + 100 < converted.Frames(); ++i) {
    ASSERT_NEAR(converted.samples[i], 10000, 1) << i;
  }
}

TEST(SoundConversion, ResampledLengthIsTheRoundedTime) {
  const struct {
    int from;
    int to;
    std::size_t frames;
    std::size_t expected;
  } cases[] = {{44100, 48000, 18522, 20160}, {44100, 48000, 1, 1}, {48000, 44100, 3, 3},
               {1, 48000, 2, 96000},         {96000, 8000, 5, 0},  {7, 3, 10, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames from " << c.from << " to " << c.to);
    DecodedSound sound = Mono16(c.from, std::vector<std::int16_t>(c.frames, 100));
    EXPECT_EQ(ConvertSound(sound, {c.to, 2}, "x.wav").Frames(), c.expected);
  }
}

// A full-scale square overshoots at its edges when band-limited; the overshoot stops at full
// scale instead of wrapping round to the other sign.
TEST(SoundConversion, OvershootSaturates) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 4410; ++i) samples.push_back((i / 50) % 2 == 0 ? 32767 : -32768);
  const PcmSound converted = ConvertSound(Mono16(44100, samples), {48000, 1}, "x.wav");
  int at_full_scale = 0;
  for (std::size_t i = 0; i + 100 < converted.Frames(); ++i) {
    const double at = i * 44100.0 / 48000.0;
    const double into_half = std::fmod(at, 50.0);
    if (into_half < 2 || into_half > 48) continue;
    const bool high = static_cast<int>(at / 50) % 2 == 0;
    ASSERT_EQ(converted.samples[i] > 0, high) << i;
    at_full_scale += converted.samples[i] == (high ? 32767 : -32768);
  }
  EXPECT_GT(at_full_scale, 0);
}

// Frames of `channels` channels: frame i holds values[i] in each channel.
DecodedSound Frames(int channels, std::vector<std::vector<float>> frames) {
  DecodedSound sound;
  sound.channels = channels;
  sound.rate = 48000;
  for (const auto& frame : frames)
    sound.samples.insert(sound.samples.end(), frame.begin(), frame.end());
  return sound;
}

TEST(SoundConversion, ChannelsMixDownInWavOrder) {
  constexpr float kHalf = 16384 / 32768.0f;
  // 5.1 mixed to stereo: each side is its front, the centre and its back at -3 dB, over the
  // sum of those weights; the low-frequency channel is left out.
  const double scale = 1 + 2 * std::sqrt(0.5);
  const struct {
    const char* name;
    DecodedSound sound;
    int channels;
    std::vector<std::int16_t> samples;
  } cases[] = {
      {"stereo to mono averages", Frames(2, {{kHalf, 0}, {kHalf, -kHalf}}), 1, {8192, 0}},
      {"5.1 to stereo, front left",
       Frames(6, {{kHalf, 0, 0, 0, 0, 0}}),
       2,
       {static_cast<std::int16_t>(std::lrint(16384 / scale)), 0}},
      {"5.1 to stereo, centre",
       Frames(6, {{0, 0, kHalf, 0, 0, 0}}),
       2,
       {static_cast<std::int16_t>(std::lrint(16384 * std::sqrt(0.5) / scale)),
        static_cast<std::int16_t>(std::lrint(16384 * std::sqrt(0.5) / scale))}},
      {"5.1 to stereo, low frequency left out", Frames(6, {{0, 0, 0, 1, 0, 0}}), 2, {0, 0}},
      {"5.1 to stereo, back right",
       Frames(6, {{0, 0, 0, 0, 0, kHalf}}),
       2,
       {0, static_cast<std::int16_t>(std::lrint(16384 * std::sqrt(0.5) / scale))}},
      {"5.1 at full scale does not clip",
       Frames(6, {{-1, -1, -1, -1, -1, -1}}),
       2,
       {-32768, -32768}},
      {"stereo to four channels, the rest silent",
       Frames(2, {{kHalf, -kHalf}}),
       4,
       {16384, -16384, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PcmSound converted = ConvertSound(c.sound, {48000, c.channels}, "x.wav");
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
      EXPECT_NEAR(converted.samples.at(i), c.samples[i], 1) << i;
    }
  }
}

TEST(SoundConversion, ChannelsTheConverterCannotTakeAreRefusedNamingTheFile) {
  for (const int channels : {9, 255}) {
    SCOPED_TRACE(channels);
    DecodedSound sound = Mono16(44100, std::vector<std::int16_t>(255 * 4, 1));
    sound.channels = channels;
    try {
      ConvertSound(sound, {48000, 2}, "/a/gunshot.wav");
      ADD_FAILURE() << "converted";
    } catch (const EMCIDeviceError& error) {
      EXPECT_NE(std::string(error.what()).find("/a/gunshot.wav cannot be converted"),
                std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
