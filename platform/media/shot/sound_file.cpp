// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/shot/sound_file_p.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/ground/exceptions.h"
#include "platform/media/outputs/sdl_error_p.h"

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw EMCIDeviceError("The sound file " + path + " " + why);
}

// SDL2 decodes and converts the shot; without it no sound file can be played.
void RequireSdl(const std::string& path) {
  if (!Sdl().failure.empty()) {
    Refuse(path, "cannot be played, as SDL2 is not installed: " + Sdl().failure);
  }
}

// What a file that is not a regular one is, in words.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Closes a file descriptor when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The whole of a regular file, refusing anything else before reading a byte. The open does not
// wait for a writer (a named pipe) or a device, and a file longer than the limit is not read.
std::vector<std::uint8_t> ReadRegularFile(const std::string& path) {
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat status {};
  if (file.get() < 0) {
    const int error = errno;
    // A socket cannot be opened at all; say what it is rather than the system's riddle.
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
      Refuse(path, std::string("is ") + KindOf(status.st_mode));
    }
    Refuse(path, std::string("cannot be opened: ") + std::strerror(error));
  }
  if (fstat(file.get(), &status) != 0) {
    Refuse(path, std::string("cannot be examined: ") + std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode)) Refuse(path, std::string("is ") + KindOf(status.st_mode));
  if (status.st_size > kLargestShotFileBytes) {
    Refuse(path, "is too large for a shot: " + std::to_string(status.st_size >> 20) + " MiB");
  }
  // One byte more than the size, to see a file that grew meanwhile.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Refuse(path, std::string("cannot be read: ") + std::strerror(errno));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > static_cast<std::size_t>(status.st_size)) Refuse(path, "changed while being read");
  if (filled == 0) Refuse(path, "is empty");
  bytes.resize(filled);
  return bytes;
}

// Releases a sample buffer that SDL_LoadWAV_RW handed out.
struct FreeWav {
  void operator()(Uint8* samples) const { Sdl().SDL_FreeWAV(samples); }
};

}  // namespace

DecodedSound ReadShotFile(const std::string& path) {
  std::vector<std::uint8_t> file = ReadRegularFile(path);
  RequireSdl(path);
  SDL_AudioSpec file_format{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  Sdl().SDL_ClearError();
  // With freesrc set SDL closes the memory stream, and accepts a null one.
  if (Sdl().SDL_LoadWAV_RW(Sdl().SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1,
                           &file_format, &samples, &length) == nullptr) {
    Refuse(path, "is not a sound that can be played: " + SdlErrorText());
  }
  const std::unique_ptr<Uint8, FreeWav> owned(samples);
  file = {};

  DecodedSound sound;
  sound.sample_format = file_format.format;
  sound.channels = file_format.channels;
  sound.rate = file_format.freq;
  const Uint32 frame_bytes = SDL_AUDIO_BITSIZE(file_format.format) / 8 * file_format.channels;
  if (frame_bytes == 0 || file_format.freq <= 0) Refuse(path, "is not a sound that can be played");
  const Uint32 frames = length / frame_bytes;
  const Uint32 seconds = frames / static_cast<Uint32>(file_format.freq);
  if (seconds > kLongestShotSeconds ||
      (seconds == kLongestShotSeconds && frames % static_cast<Uint32>(file_format.freq) != 0)) {
    Refuse(path, "is too long for a shot: " + std::to_string(seconds) + " s");
  }
  sound.bytes.assign(samples, samples + std::size_t{frames} * frame_bytes);
  return sound;
}

PcmSound ConvertSound(const DecodedSound& sound, const SoundFormat& format,
                      const std::string& path) {
  RequireSdl(path);
  PcmSound converted;
  converted.format = format;
  SDL_AudioCVT cvt{};
  Sdl().SDL_ClearError();
  if (Sdl().SDL_BuildAudioCVT(&cvt, sound.sample_format, static_cast<Uint8>(sound.channels),
                              sound.rate, AUDIO_S16SYS, static_cast<Uint8>(format.channels),
                              format.rate) < 0) {
    Refuse(path, "cannot be converted for playing: " + SdlErrorText());
  }
  if (sound.bytes.empty()) return converted;
  // Converted in place, in a buffer that holds the largest stage.
  std::vector<Uint8> buffer(sound.bytes.size() * static_cast<std::size_t>(cvt.len_mult));
  std::copy(sound.bytes.begin(), sound.bytes.end(), buffer.begin());
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(sound.bytes.size());
  if (Sdl().SDL_ConvertAudio(&cvt) != 0) {
    Refuse(path, "cannot be converted for playing: " + SdlErrorText());
  }
  const std::size_t frames = static_cast<std::size_t>(cvt.len_cvt) / (2u * format.channels);
  const auto* samples = reinterpret_cast<const std::int16_t*>(buffer.data());
  converted.samples.assign(samples, samples + frames * format.channels);
  return converted;
}
