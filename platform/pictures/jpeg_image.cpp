// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/pictures/jpeg_image.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE and size_t without declaring them
#include <string>

#include <jerror.h>
#include <jpeglib.h>
#include <QImage>

#include "platform/ground/exceptions.h"

// The pixels are decoded straight into the rows of a 32-bit image, which needs the extended
// output colour spaces of libjpeg-turbo (Debian's libjpeg62-turbo-dev).
#ifndef JCS_ALPHA_EXTENSIONS
#error "The JPEG library must be libjpeg-turbo, whose jpeglib.h defines JCS_ALPHA_EXTENSIONS"
#endif

namespace {

// The most pixel memory a picture may take, as Qt's own image reader allows by default. A
// damaged header can claim up to 65500 x 65500 pixels (16 GB) in a few bytes, and libjpeg
// would then decode all of them from nothing; no picture the game shows comes near this.
constexpr std::int64_t kMaxPictureBytes = std::int64_t{256} << 20;

// libjpeg's error manager with the place to jump back to on a fatal error.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// A fatal error must not return into libjpeg, and an exception must not unwind through its C
// frames: jump back to RunDecompressor, which throws from our own frame.
[[noreturn]] void JumpOut(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are ignored: libjpeg-turbo recovers from them, e.g. by padding a truncated file.
void IgnoreMessage(j_common_ptr, int) {}
void PrintNothing(j_common_ptr) {}

// Where decoded pixels go: the rows of a Format_RGB32 image of width x height.
struct PixelSink {
  uchar* bits;
  qsizetype bytes_per_line;
  JDIMENSION width;
  JDIMENSION height;
};

// The decompressor and its error manager. They live in the caller's frame so that nothing
// RunDecompressor changes between setjmp and longjmp is one of its own locals.
struct Session {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
};

// Reads the header of `data` into *width and *height and, when `sink` is given, decodes the
// pixels into it at full scale as 8-bit samples with the accurate integer DCT and smooth
// chroma upsampling. Throws EJPEG "JPEG error #N" with libjpeg's message code on a fatal error.
// Between setjmp and the last libjpeg call no object with a destructor may exist here, as
// longjmp would skip it.
void RunDecompressor(Session* session, std::span<const std::uint8_t> data, int* width, int* height,
                     const PixelSink* sink) {
  jpeg_decompress_struct* const cinfo = &session->cinfo;
  cinfo->err = jpeg_std_error(&session->err.pub);
  session->err.pub.error_exit = JumpOut;
  session->err.pub.emit_message = IgnoreMessage;
  session->err.pub.output_message = PrintNothing;
  if (setjmp(session->err.jump) != 0) {
    const int code = session->err.pub.msg_code;
    jpeg_destroy_decompress(cinfo);
    throw EJPEG("JPEG error #" + std::to_string(code));
  }
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(cinfo, TRUE);
  *width = static_cast<int>(cinfo->image_width);
  *height = static_cast<int>(cinfo->image_height);
  if (sink != nullptr) {
    cinfo->scale_num = 1;
    cinfo->scale_denom = 1;
    cinfo->dct_method = JDCT_ISLOW;
    cinfo->do_fancy_upsampling = TRUE;
    // Format_RGB32 pixels are the words 0xffRRGGBB; the alpha forms fill the fourth byte with
    // 0xff, where the padding forms (BGRX) would leave it undefined.
    cinfo->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(cinfo);
    // The sink was sized from the same header; a mismatch would write outside its rows.
    if (cinfo->output_width != sink->width || cinfo->output_height != sink->height) {
      ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
    }
    // Every row at once, so that the library writes each straight into the image rather than
    // through a buffer of its own. The pointers are freed with the decompressor.
    auto* rows = static_cast<JSAMPARRAY>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, sink->height * sizeof(JSAMPROW)));
    for (JDIMENSION y = 0; y < sink->height; ++y) rows[y] = sink->bits + y * sink->bytes_per_line;
    while (cinfo->output_scanline < cinfo->output_height) {
      jpeg_read_scanlines(cinfo, rows + cinfo->output_scanline,
                          cinfo->output_height - cinfo->output_scanline);
    }
    jpeg_finish_decompress(cinfo);
  }
  jpeg_destroy_decompress(cinfo);
}

}  // namespace

TJPEGImage::TJPEGImage() : image_(std::make_unique<QImage>()) {}

TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const { return width_; }

int TJPEGImage::Height() const { return height_; }

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> data) {
  Session session{};
  int width = 0;
  int height = 0;
  RunDecompressor(&session, data, &width, &height, nullptr);
  data_.assign(data.begin(), data.end());
  width_ = width;
  height_ = height;
  *image_ = QImage();
  decode_pending_ = true;
  PixelsReplaced();
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
  auto clone = std::make_unique<TJPEGImage>();
  clone->data_ = data_;
  clone->width_ = width_;
  clone->height_ = height_;
  clone->decode_pending_ = decode_pending_;
  *clone->image_ = *image_;
  clone->ShareTransparentImage(*this);
  return clone;
}

const QImage& TJPEGImage::Image() {
  if (!decode_pending_) return *image_;
  // Whatever happens below, this load is not decoded again.
  decode_pending_ = false;
  const bool too_large = std::int64_t{width_} * height_ * 4 > kMaxPictureBytes;
  QImage image = too_large ? QImage() : QImage(width_, height_, QImage::Format_RGB32);
  if (image.isNull()) {
    throw EOutOfResources("Not enough memory for a " + std::to_string(width_) + " x " +
                          std::to_string(height_) + " picture");
  }
  const PixelSink sink{image.bits(), image.bytesPerLine(), static_cast<JDIMENSION>(width_),
                       static_cast<JDIMENSION>(height_)};
  Session session{};
  int width = 0;
  int height = 0;
  RunDecompressor(&session, data_, &width, &height, &sink);
  *image_ = std::move(image);
  return *image_;
}
