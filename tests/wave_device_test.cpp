// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/wave_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ground/exceptions.h"

namespace {

constexpr int kRate = 22050;
constexpr int kTimeoutMs = 5000;

// A short distinctive sound: a ramp that never touches zero, so it stands out of the silence
// and a cut, a restart or a second copy shows in the output.
std::vector<int16_t> Ramp(int count) {
  std::vector<int16_t> samples(count);
  // Values go from 1 to 32000, within int16_t, and start over in sounds longer than 32000 samples.
  for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(1 + i % 32000);
  return samples;
}

void PutLe(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Writes `samples` as a 16-bit PCM mono RIFF/WAVE file.
void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The 36 is "WAVE" (4), the format chunk (8 + 16) and the data chunk's header (8). 3307 samples
  // are 6614 bytes, which makes 6650.
  PutLe(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, rate, 4);
  // One frame is one 2-byte sample, hence twice the rate in bytes per second and a block of 2 just
  // after.
  PutLe(out, rate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out.write("data", 4);
  PutLe(out, data_bytes, 4);
  for (int16_t sample : samples) PutLe(out, static_cast<uint16_t>(sample), 2);
}

// How many times `sound` occurs, whole and without overlap, in `output`.
int CountCopies(const std::vector<int16_t>& output, const std::vector<int16_t>& sound) {
  int copies = 0;
  // `sound` must not be empty: std::search would then match at once and the step by its size would
  // never move on.
  for (auto at = output.begin();
       (at = std::search(at, output.end(), sound.begin(), sound.end())) != output.end();
       at += sound.size()) {
    ++copies;
  }
  return copies;
}

size_t CountSounding(const std::vector<int16_t>& output) {
  // Ramp has no zeros, so this count equals a sound's length when it was heard whole. Together
  // with CountCopies it shows that no stray piece was played besides the copies found.
  return output.size() - std::count(output.begin(), output.end(), int16_t{0});
}

bool WaitFor(const std::function<bool()>& condition) {
  // Runs the event loop while it waits, which is what lets a finish notice posted to the UI thread
  // arrive.
  return QTest::qWaitFor(condition, kTimeoutMs);
}

// Waits for `condition` without running the event loop, so posted notices stay queued.
bool WaitWithoutEvents(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  // The condition is tested before the deadline, so one that already holds succeeds without
  // sleeping.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Every test sends the sound to SDL's disk driver, which writes what would have been heard to a
// raw file in the device format (here 16-bit mono, silence being 0) at real-time pace.
class WaveDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Set before a test opens its device, and again for each test, so a test may change either
    // variable without upsetting the next one.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", OutputPath().c_str(), 1);
  }

  std::string PathOf(const char* name) const { return dir_.filePath(name).toStdString(); }
  std::string OutputPath() const { return PathOf("heard.raw"); }

  std::string WriteSound(const std::vector<int16_t>& samples, int rate = kRate) {
    const std::string path = PathOf("gunshot.wav");
    WriteWav(path, samples, rate);
    return path;
  }

  std::unique_ptr<WaveDevice> Open(const std::string& path) {
    // The handler refers to the fixture, so the device must go before it; the tests hold theirs in
    // a local variable, which does.
    return std::make_unique<WaveDevice>(path, [this] {
      ++finished_;
      finished_thread_ = QThread::currentThread();
    });
  }

  // The whole output; the driver flushes it when the device is destroyed.
  std::vector<int16_t> Heard() const {
    std::ifstream in(OutputPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An odd last byte would be dropped; an output file that can't be read gives an empty result.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
  }

  QTemporaryDir dir_;
  int finished_ = 0;
  QThread* finished_thread_ = nullptr;
};

TEST_F(WaveDeviceTest, PlaysOnceToTheEndAndNotifiesOnUiThread) {
  const std::vector<int16_t> sound = Ramp(3307);
  auto device = Open(WriteSound(sound));

  ASSERT_EQ(device->Play(), 0);
  EXPECT_TRUE(device->ErrorText().empty());
  // The handler runs from the event loop inside this wait, so `finished_` needs no lock as long as
  // the notice comes on the UI thread, which the next check confirms.
  ASSERT_TRUE(WaitFor([&] { return finished_ == 1; }));
  EXPECT_EQ(finished_thread_, QCoreApplication::instance()->thread());
  EXPECT_FALSE(device->Playing());
  EXPECT_EQ(device->PositionMs(), device->LengthMs());
  // Has to come before Heard(), or the end of the output might not be in the file yet.
  device.reset();

  const std::vector<int16_t> heard = Heard();
  EXPECT_EQ(CountCopies(heard, sound), 1);
  EXPECT_EQ(CountSounding(heard), sound.size());
}

TEST_F(WaveDeviceTest, SecondPlayWhileSoundingContinues) {
  // Half a second, so the second round of Play surely lands while it sounds.
  const std::vector<int16_t> sound = Ramp(kRate / 2);
  auto device = Open(WriteSound(sound));

  // Repeated calls succeed but must neither restart the sound nor queue another; a restart would
  // break the single copy looked for at the end, and a queued one would add to the count.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(device->Play(), 0);
  ASSERT_TRUE(WaitFor([&] { return device->PositionMs() > 0; }));
  ASSERT_TRUE(device->Playing());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(device->Play(), 0);
  ASSERT_TRUE(WaitFor([&] { return finished_ > 0; }));
  EXPECT_EQ(finished_, 1);
  device.reset();

  const std::vector<int16_t> heard = Heard();
  EXPECT_EQ(CountCopies(heard, sound), 1);
  EXPECT_EQ(CountSounding(heard), sound.size());
}

TEST_F(WaveDeviceTest, SeekToStartAfterTheEndPlaysAgain) {
  const std::vector<int16_t> sound = Ramp(3307);
  auto device = Open(WriteSound(sound));

  ASSERT_EQ(device->Play(), 0);
  ASSERT_TRUE(WaitFor([&] { return finished_ == 1; }));
  // The position stays at the end after playing, so it takes the Seek to make the next Play start
  // from the beginning.
  EXPECT_EQ(device->PositionMs(), device->LengthMs());
  device->Seek(0);
  EXPECT_EQ(device->PositionMs(), 0u);
  ASSERT_EQ(device->Play(), 0);
  ASSERT_TRUE(WaitFor([&] { return finished_ == 2; }));
  device.reset();

  const std::vector<int16_t> heard = Heard();
  EXPECT_EQ(CountCopies(heard, sound), 2);
  // Two whole copies and nothing more: the first play left no remainder that the second repeated.
  EXPECT_EQ(CountSounding(heard), 2 * sound.size());
}

TEST_F(WaveDeviceTest, SeekMovesPositionClampedToLength) {
  auto device = Open(WriteSound(Ramp(3307)));
  // 149 ms for these 3307 frames. The position must read back as the very millisecond asked for,
  // even where that isn't a whole frame: 50 ms is 1102.5 frames at 22050 Hz. Anything past the
  // length stops at the length.
  const unsigned length = device->LengthMs();
  const struct {
    unsigned seek;
    unsigned position;
  } cases[] = {
      {50, 50}, {0, 0}, {length - 1, length - 1}, {length, length}, {length + 1000, length}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seek);
    device->Seek(c.seek);
    EXPECT_EQ(device->PositionMs(), c.position);
  }
}

TEST_F(WaveDeviceTest, PlayStartsAtTheSeekPosition) {
  const std::vector<int16_t> sound = Ramp(3307);
  auto device = Open(WriteSound(sound));

  device->Seek(100);  // frame 2205 at 22050 Hz
  ASSERT_EQ(device->Play(), 0);
  ASSERT_TRUE(WaitFor([&] { return finished_ == 1; }));
  device.reset();

  // The last 1102 samples, starting at the value 2206. A start one frame early would still contain
  // this tail, but the sounding count would then be one too high.
  const std::vector<int16_t> tail(sound.begin() + 2205, sound.end());
  const std::vector<int16_t> heard = Heard();
  EXPECT_EQ(CountCopies(heard, tail), 1);
  EXPECT_EQ(CountSounding(heard), tail.size());
}

TEST_F(WaveDeviceTest, LengthAndRateMatchTheFile) {
  const struct {
    int rate;
    int samples;
    unsigned length_ms;
  } cases[] = {{8000, 1000, 125}, {22050, 3307, 149}, {48000, 4800, 100}, {44100, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    WaveDevice device(WriteSound(Ramp(c.samples), c.rate), nullptr);
    EXPECT_EQ(device.LengthMs(), c.length_ms);
    EXPECT_EQ(device.SampleRate(), c.rate);
    EXPECT_GT(device.DevicePeriodFrames(), 0);
  }
}

TEST_F(WaveDeviceTest, FailedOpenThrowsAndLeavesNothingOpen) {
  std::ofstream(PathOf("notes.wav")) << "not a sound at all, just some words";
  // The explicit count is needed because the text contains zero bytes. The file ends right after
  // the format chunk's tag, before its size.
  std::ofstream(PathOf("cut.wav"), std::ios::binary).write("RIFF\x24\0\0\0WAVEfmt ", 16);
  const std::string good = WriteSound(Ramp(3307));
  const struct {
    const char* driver;
    std::string path;
  } cases[] = {{"disk", PathOf("missing.wav")},
               {"disk", PathOf("notes.wav")},
               {"disk", PathOf("cut.wav")},
               {"disk", dir_.path().toStdString()},
               {"no-such-driver", good}};
  // The checks in the loop mean something only if audio is not initialised beforehand; each failed
  // open must then leave it so.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    try {
      WaveDevice device(c.path, nullptr);
      ADD_FAILURE() << "opened";
    } catch (const EMCIDeviceError& error) {
      EXPECT_STRNE(error.what(), "");
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }

  // The last case left an unknown driver set. Playing a good file now shows that the failures
  // don't stand in the way of a later open.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  auto device = Open(good);
  ASSERT_EQ(device->Play(), 0);
  EXPECT_TRUE(WaitFor([&] { return finished_ == 1; }));
}

TEST_F(WaveDeviceTest, DestroyWhileSoundingStopsTheSound) {
  // Two seconds of sound, so that the device is destroyed long before the end.
  const std::vector<int16_t> sound = Ramp(2 * kRate);
  auto device = Open(WriteSound(sound));

  ASSERT_EQ(device->Play(), 0);
  ASSERT_TRUE(WaitFor([&] { return device->PositionMs() > 0; }));
  device.reset();
  // Gives a notice that was wrongly left in the queue the chance to arrive and be counted.
  QCoreApplication::processEvents();

  EXPECT_EQ(finished_, 0);
  // More than nothing shows that it had begun to sound, less than the whole that it was cut off.
  const size_t sounding = CountSounding(Heard());
  EXPECT_GT(sounding, 0u);
  EXPECT_LT(sounding, sound.size());
}

TEST_F(WaveDeviceTest, DestroyDropsAPendingFinishNotice) {
  auto device = Open(WriteSound(Ramp(3307)));

  // Starts at 129 of 149 ms, so the wait is short.
  device->Seek(device->LengthMs() - 20);
  ASSERT_EQ(device->Play(), 0);
  // WaitFor would deliver the notice here and the test would prove nothing. Without events it
  // stays queued until the device is gone, and processEvents then shows whether it was dropped.
  ASSERT_TRUE(WaitWithoutEvents([&] { return !device->Playing(); }));
  device.reset();
  QCoreApplication::processEvents();

  EXPECT_EQ(finished_, 0);
}

TEST_F(WaveDeviceTest, FinishHandlerMayDestroyTheDevice) {
  std::unique_ptr<WaveDevice> device;
  int handled = 0;
  device = std::make_unique<WaveDevice>(WriteSound(Ramp(3307)), [&device, &handled] {
    // Destroys the device from within its own callback. The increment after it still uses the
    // handler's captures, so the device must keep the handler alive until the call returns.
    device.reset();
    ++handled;
  });

  ASSERT_EQ(device->Play(), 0);
  ASSERT_TRUE(WaitFor([&] { return handled == 1; }));
  EXPECT_EQ(device, nullptr);
}

TEST_F(WaveDeviceTest, PlayOpensAStoppedDeviceAnew) {
  // The disk driver drops the device when it cannot write its output; SDL goes on pulling the
  // sound, unheard.
  setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
  const std::vector<int16_t> sound = Ramp(3307);
  auto device = Open(WriteSound(sound));
  ASSERT_EQ(device->Play(), 0);
  ASSERT_TRUE(WaitFor([&] { return finished_ == 1; }));

  // Once the output can be written again, the next play opens the device anew and is heard.
  setenv("SDL_DISKAUDIOFILE", OutputPath().c_str(), 1);
  device->Seek(0);
  ASSERT_EQ(device->Play(), 0) << device->ErrorText();
  ASSERT_TRUE(WaitFor([&] { return finished_ == 2; }));
  device.reset();
  // One copy, not two: the first play went to the path that can't be written.
  EXPECT_EQ(CountCopies(Heard(), sound), 1);
}

TEST_F(WaveDeviceTest, PlayFailsWhileAStoppedDeviceCannotBeOpenedAgain) {
  setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
  auto device = Open(WriteSound(Ramp(3307)));
  // The directory "gone" doesn't exist, so the output can't be created when the device is opened
  // anew; the one already open is not affected by the change.
  setenv("SDL_DISKAUDIOFILE", PathOf("gone/heard.raw").c_str(), 1);

  int result = 0;
  // The first calls may still return 0, until the driver has dropped the device. Play is therefore
  // repeated until it fails, and the assignment keeps that code for the check below.
  ASSERT_TRUE(WaitFor([&] { return (result = device->Play()) != 0; }));
  EXPECT_EQ(result, WaveDevice::kDeviceNotPlaying);
  EXPECT_FALSE(device->ErrorText().empty());
}

TEST_F(WaveDeviceTest, DummyDriverPlaysToTheEnd) {
  // Replaces the disk driver chosen in SetUp and must precede Open. Nothing is written to the
  // output file, so only the notice and the position can be checked.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = Open(WriteSound(Ramp(3307)));

  ASSERT_EQ(device->Play(), 0);
  ASSERT_TRUE(WaitFor([&] { return finished_ == 1; }));
  EXPECT_EQ(device->PositionMs(), device->LengthMs());
}

}  // namespace
