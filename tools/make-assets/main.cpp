// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// make-assets OUTPUT_DIR
// Draws and encodes every bundled file of the game into OUTPUT_DIR.

#include "assets.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// The background is stored at whichever quality lands closest to this size:
// small enough to keep the package lean, large enough to stay crisp.
constexpr long backgroundTargetBytes = 17800;

std::vector<unsigned char> encodeBackground(const QImage& image, int& chosenQuality) {
  std::vector<unsigned char> best;
  long bestDistance = -1;
  for (int quality = 30; quality <= 100; ++quality) {
    std::vector<unsigned char> bytes = assets::encodeJpeg(image, quality);
    const long distance = std::labs(long(bytes.size()) - backgroundTargetBytes);
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = std::move(bytes);
      chosenQuality = quality;
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);

    int quality = 0;
    const auto jpeg = encodeBackground(assets::drawBackground(), quality);
    assets::writeFile((dir / "background.jpg").string(), jpeg);
    std::printf("background.jpg  %zu bytes (quality %d)\n", jpeg.size(), quality);

    const std::filesystem::path bmp = dir / "target.bmp";
    QImage target = assets::drawTarget();
    // 72 dpi as the stored file has it; Qt would write its own default of 100 dpi.
    target.setDotsPerMeterX(assets::pixelsPerMetre);
    target.setDotsPerMeterY(assets::pixelsPerMetre);
    if (!target.save(QString::fromStdString(bmp.string()), "BMP"))
      throw std::runtime_error("cannot write target.bmp");
    std::printf("target.bmp      %ju bytes\n", std::uintmax_t(std::filesystem::file_size(bmp)));

    const auto samples = assets::makeGunshot();
    const auto wav = assets::encodeWav16Mono(samples);
    assets::writeFile((dir / "gunshot.wav").string(), wav);
    std::printf("gunshot.wav     %zu bytes, %.3f s, first sample %d\n", wav.size(),
                double(samples.size()) / assets::sampleRate, int(samples.front()));

    const QString iconPath = QString::fromStdString((dir / "icon.png").string());
    if (!assets::drawIcon().save(iconPath, "PNG"))
      throw std::runtime_error("cannot write icon.png");
    std::printf("icon.png        written\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
