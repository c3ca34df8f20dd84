// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "assets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

namespace assets {
namespace {

// Encodes pictures as JPEG and samples as WAV in memory, and writes finished bytes to disk. Both
// encoders return a byte vector, so a caller can compare sizes before handing one to writeFile.
// The little-endian helpers only append, which makes their call order the layout of the WAV
// header.
void putLe16(std::vector<unsigned char>& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}

// Low half first: 0x12345678 is appended as 78 56 34 12.
void putLe32(std::vector<unsigned char>& out, std::uint32_t v) {
  putLe16(out, v & 0xFFFF);
  putLe16(out, v >> 16);
}

void putTag(std::vector<unsigned char>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

}  // namespace

std::vector<unsigned char> encodeJpeg(const QImage& rgb888, int quality) {
  if (rgb888.format() != QImage::Format_RGB888)
    throw std::invalid_argument("encodeJpeg expects an RGB888 image");

  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);

  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output itself and updates both variables, so they must outlive the
  // compression.
  jpeg_mem_dest(&cinfo, &buffer, &size);

  cinfo.image_width = rgb888.width();
  cinfo.image_height = rgb888.height();
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space set beforehand and resets the other parameters, so custom settings must
  // follow it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Plain baseline JFIF 1.01 with optimised Huffman tables (still SOF0).
  cinfo.optimize_coding = TRUE;
  cinfo.write_JFIF_header = TRUE;
  cinfo.JFIF_major_version = 1;
  cinfo.JFIF_minor_version = 1;
  cinfo.density_unit = 1;
  cinfo.X_density = 72;
  cinfo.Y_density = 72;

  jpeg_start_compress(&cinfo, TRUE);
  // An empty Exif block right after JFIF: the identifier and nothing else.
  static const unsigned char exifId[6] = {'E', 'x', 'i', 'f', 0, 0};
  // Markers are accepted only after jpeg_start_compress and before the first scanline.
  jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exifId, sizeof exifId);

  // jpeg_write_scanlines advances next_scanline. Rows are fetched singly because QImage pads each
  // to a multiple of four bytes.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb888.constScanLine(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);

  // Destroying the compressor does not release this buffer, so it is copied and then freed here.
  std::vector<unsigned char> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

std::vector<unsigned char> encodeWav16Mono(const std::vector<std::int16_t>& samples) {
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  std::vector<unsigned char> out;
  out.reserve(44 + dataBytes);

  putTag(out, "RIFF");
  // Excludes the tag and this size field: 100 samples give 4 + 24 + 208 = 236, in a 244-byte file.
  putLe32(out, 4 + (8 + 16) + (8 + dataBytes));
  putTag(out, "WAVE");

  putTag(out, "fmt ");
  putLe32(out, 16);
  putLe16(out, 1);  // PCM
  putLe16(out, 1);  // mono
  putLe32(out, sampleRate);
  putLe32(out, sampleRate * 2);  // byte rate
  putLe16(out, 2);               // block align
  putLe16(out, 16);              // bits per sample

  putTag(out, "data");
  putLe32(out, dataBytes);
  // The cast keeps the bit pattern: -2 becomes 0xFFFE, stored as FE FF.
  for (std::int16_t s : samples) putLe16(out, std::uint16_t(s));
  return out;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace assets
