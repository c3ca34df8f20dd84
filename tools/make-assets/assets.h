// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once
// Procedural drawing and encoding of the game's bundled files.

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// Small xorshift generator with a fixed starting state, so every run of the
// generator draws exactly the same noise.
class Prng {
 public:
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in [0, 1).
  double unit() { return next() / 4294967296.0; }
  // Uniform in [lo, hi).
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

 private:
  std::uint32_t state_ = 0x9E3779B9u;
};

inline constexpr int backgroundWidth = 352;
inline constexpr int backgroundHeight = 288;
inline constexpr int targetWidth = 152;
inline constexpr int targetHeight = 219;
inline constexpr int iconSize = 32;
inline constexpr int pixelsPerMetre = 2834;  // 72 dpi, as the stored bitmap gives it
inline constexpr int sampleRate = 44100;

QImage drawBackground();                  // RGB888, backgroundWidth x backgroundHeight
QImage drawTarget();                      // RGB888 on pure white ground, targetWidth x targetHeight
QImage drawIcon();                        // Indexed8, at most 16 colours, entry 0 transparent
std::vector<std::int16_t> makeGunshot();  // mono samples at sampleRate

// Encoders. Each returns the complete file contents.
std::vector<unsigned char> encodeJpeg(const QImage& rgb888, int quality);
std::vector<unsigned char> encodeWav16Mono(const std::vector<std::int16_t>& samples);

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace assets
