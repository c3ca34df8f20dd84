// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/shot/sound_file_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ground/exceptions.h"
#include "platform/media/shot/compressed_wav_p.h"

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw EMCIDeviceError("The sound file " + path + " " + why);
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

}  // namespace

DecodedSound ReadShotFile(const std::string& path) {
  WavReading reading;
  {
    const std::vector<std::uint8_t> file = ReadRegularFile(path);
    reading = ReadWav(file);
    if (reading.outcome == WavReading::Outcome::kCompressed) reading = ReadCompressedWav(file);
  }
  if (reading.outcome != WavReading::Outcome::kDecoded) {
    Refuse(path, "is not a sound that can be played: " + reading.reason);
  }
  DecodedSound& sound = reading.sound;
  const std::size_t frames = sound.Frames();
  const auto rate = static_cast<std::size_t>(sound.rate);
  const std::size_t seconds = frames / rate;
  if (seconds > kLongestShotSeconds || (seconds == kLongestShotSeconds && frames % rate != 0)) {
    Refuse(path, "is too long for a shot: " + std::to_string(seconds) + " s");
  }
  return std::move(sound);
}
