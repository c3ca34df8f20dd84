// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Painting: the first paint of a freshly built window against decoding the background alone
// plus one blit of it; the decode itself against libjpeg-turbo at its best; and a tick with
// the repaint it causes against a full-window repaint, with the area each tick repaints.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// After <cstdio>: jpeglib.h uses FILE and size_t without declaring them.
#include <jpeglib.h>

#include "bench_window.h"
#include "platform/ground/dispatch.h"
#include "platform/ground/random.h"
#include "platform/loading/application.h"
#include "platform/media/wave_device.h"
#include "platform/pictures/bitmap.h"
#include "platform/pictures/jpeg_image.h"
#include "probes.h"
#include "results.h"
#include "window/form1.h"

namespace {

using bench::Format;
using bench::Ratio;
using bench::Summarize;
using bench::Verdict;
using bench::WriteFigure;
using bench::WriteRow;

std::vector<std::uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Us(std::int64_t ns) { return ns / 1000.0; }

// The floor's decode: libjpeg-turbo straight into the rows of an RGB32 image (its BGRX
// output is that layout on little-endian machines), default quality settings, which are
// the ones the game asks for (accurate integer DCT, smooth chroma upsampling).
QImage DecodeDirect(const std::vector<std::uint8_t>& jpeg) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  QImage image(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
               QImage::Format_RGB32);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[8];
    const JDIMENSION first = cinfo.output_scanline;
    int count = 0;
    for (; count < 8 && first + count < cinfo.output_height; ++count) {
      rows[count] = image.scanLine(static_cast<int>(first + count));
    }
    jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(count));
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return image;
}

// Collects what the form's window is asked to repaint.
class PaintRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      region_ += static_cast<QPaintEvent*>(event)->region();
      ++paints_;
    }
    return false;
  }
  void Clear() {
    region_ = QRegion();
    paints_ = 0;
  }
  const QRegion& Region() const { return region_; }
  int Paints() const { return paints_; }

 private:
  QRegion region_;
  int paints_ = 0;
};

long long Area(const QRegion& region) {
  long long area = 0;
  for (const QRect& rect : region) area += static_cast<long long>(rect.width()) * rect.height();
  return area;
}

// Where a start's time goes inside the process: reading the description, building the form
// (the shot sound's device included, as FormCreate opens it) and painting it once. Each window
// is new, so each paint is a first paint with its JPEG decode. Figures only: the whole start
// is compared with its floors on the sound server.
void BM_FirstPaint(benchmark::State& state) {
  std::vector<double> ours, build, render, sound_open;
  long decodes = 0;
  int windows = 0;
  for (auto _ : state) {
    const long decodes_before = probes::JpegDecodes();
    const std::int64_t t0 = probes::NowNs();
    Application->CreateForm(Form1);
    const std::int64_t t1 = probes::NowNs();
    QImage frame(Form1->ClientWidth(), Form1->ClientHeight(), QImage::Format_RGB32);
    Form1->Handle()->render(&frame);
    const std::int64_t t2 = probes::NowNs();
    decodes += probes::JpegDecodes() - decodes_before;
    ++windows;
    if (windows == 1) frame.save("first_paint.png");
    CloseWindow();

    // What opening the shot's device alone costs, to tell it apart within the build.
    const std::int64_t s0 = probes::NowNs();
    {
      const WaveDevice device(MARROWTIDE_GUNSHOT, {});
      sound_open.push_back(Us(probes::NowNs() - s0));
    }

    ours.push_back(Us(t2 - t0));
    build.push_back(Us(t1 - t0));
    render.push_back(Us(t2 - t1));
    state.SetIterationTime((t2 - t0) / 1e9);
  }
  const double first_iteration = ours.front();
  const auto o = Summarize(ours);
  const double decodes_per_window = static_cast<double>(decodes) / windows;
  WriteFigure(bench::kFirstPaintOrder, "first_paint_ms", o.median / 1000, "ms", 3);
  WriteFigure(bench::kFirstPaintOrder, "first_paint_build_ms", Summarize(build).median / 1000, "ms",
              3);
  WriteFigure(bench::kFirstPaintOrder, "first_paint_render_ms", Summarize(render).median / 1000,
              "ms", 3);
  WriteFigure(bench::kFirstPaintOrder, "first_paint_sound_open_ms",
              Summarize(sound_open).median / 1000, "ms", 3);
  WriteFigure(bench::kFirstPaintOrder, "first_paint_first_window_ms", first_iteration / 1000, "ms",
              3);
  WriteFigure(bench::kFirstPaintOrder, "jpeg_decodes_per_first_paint", decodes_per_window, "count");
}
BENCHMARK(BM_FirstPaint)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// Where the first paint's time goes, for the figures' notes: the five target pictures read
// from the resources and decoded (the description names target.bmp once per target), the
// background's decode, and painting the two windowed controls (button and slider) alone.
void BM_FirstPaintParts(benchmark::State& state) {
  std::vector<double> bitmaps, background, controls;
  for (auto _ : state) {
    const std::int64_t t0 = probes::NowNs();
    for (int slot = 0; slot < 5; ++slot) {
      QFile file(":/window/target.bmp");
      file.open(QIODevice::ReadOnly);
      const QByteArray bytes = file.readAll();
      TBitmap picture;
      picture.LoadFromBytes({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                             static_cast<std::size_t>(bytes.size())});
      benchmark::DoNotOptimize(picture.Image().constBits());
    }
    const std::int64_t t1 = probes::NowNs();
    {
      QFile file(":/window/background.jpg");
      file.open(QIODevice::ReadOnly);
      const QByteArray bytes = file.readAll();
      TJPEGImage picture;
      picture.LoadFromBytes({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                             static_cast<std::size_t>(bytes.size())});
      benchmark::DoNotOptimize(picture.Image().constBits());
    }
    const std::int64_t t2 = probes::NowNs();
    Application->CreateForm(Form1);
    const std::int64_t t3 = probes::NowNs();
    for (QWidget* control : {Form1->Button1->Handle(), Form1->TrackBar1->Handle()}) {
      QImage image(control->size(), QImage::Format_RGB32);
      control->render(&image);
    }
    const std::int64_t t4 = probes::NowNs();
    CloseWindow();
    bitmaps.push_back(Us(t1 - t0));
    background.push_back(Us(t2 - t1));
    controls.push_back(Us(t4 - t3));
    state.SetIterationTime((t1 - t0 + t2 - t1 + t4 - t3) / 1e9);
  }
  WriteFigure(bench::kFirstPaintOrder, "first_paint_part_target_bitmaps_ms",
              Summarize(bitmaps).median / 1000, "ms", 3);
  WriteFigure(bench::kFirstPaintOrder, "first_paint_part_background_decode_ms",
              Summarize(background).median / 1000, "ms", 3);
  WriteFigure(bench::kFirstPaintOrder, "first_paint_part_button_slider_paint_ms",
              Summarize(controls).median / 1000, "ms", 3);
}
BENCHMARK(BM_FirstPaintParts)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// The game's decoder (TJPEGImage: header read, then the pixels on first use) against
// libjpeg-turbo decoding straight into the image's rows.
void BM_JpegDecode(benchmark::State& state) {
  const std::vector<std::uint8_t> jpeg = ReadFile(MARROWTIDE_BACKGROUND);
  std::vector<double> ours, floor;
  double pixels = 0;
  for (auto _ : state) {
    const std::int64_t t0 = probes::NowNs();
    {
      TJPEGImage picture;
      picture.LoadFromBytes(jpeg);
      benchmark::DoNotOptimize(picture.Image().constBits());
      pixels = static_cast<double>(picture.Width()) * picture.Height();
    }
    const std::int64_t t1 = probes::NowNs();
    const QImage direct = DecodeDirect(jpeg);
    benchmark::DoNotOptimize(direct.constBits());
    const std::int64_t t2 = probes::NowNs();
    ours.push_back(Us(t1 - t0));
    floor.push_back(Us(t2 - t1));
    state.SetIterationTime((t1 - t0) / 1e9);
  }
  const auto o = Summarize(ours);
  const auto f = Summarize(floor);
  const double ours_mps = pixels / o.median;  // pixels per microsecond = MP/s
  const double floor_mps = pixels / f.median;
  state.counters["MP/s"] = ours_mps;
  state.counters["floor_MP/s"] = floor_mps;
  WriteRow({bench::kDecodeOrder, "JPEG decode rate (background, baseline)",
            Format(ours_mps, 0, "MP/s"), Format(floor_mps, 0, "MP/s") + " turbo direct",
            Ratio(o.median, f.median) + " time", "110-200 MP/s (reference)", Verdict::kInfo});
  WriteFigure(bench::kDecodeOrder, "jpeg_decode_mps", ours_mps, "MP/s", 1);
  WriteFigure(bench::kDecodeOrder, "jpeg_decode_floor_mps", floor_mps, "MP/s", 1);
  WriteFigure(bench::kDecodeOrder, "jpeg_decode_ms", o.median / 1000, "ms", 3);
  WriteFigure(bench::kDecodeOrder, "jpeg_decode_floor_ms", f.median / 1000, "ms", 3);
}
BENCHMARK(BM_JpegDecode)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A tick as the timer delivers it (Form1->Timer1->OnTimer, through Dispatch, as the tests
// drive it) plus the repaint it causes, against a full-window repaint, on a shown window. The
// clock Randomize reads is pinned before each tick, so the bench knows which two target slots
// the tick draws; the region each tick repaints is recorded from the form window's paint
// events.
void BM_Tick(benchmark::State& state) {
  const long decodes_before = probes::JpegDecodes();
  OpenShownWindow();
  PaintRecorder recorder;
  Form1->Handle()->installEventFilter(&recorder);
  std::vector<double> ours, floor;
  long long max_area = 0;
  long long full_area = 0;
  int max_rects = 0;
  int outside = 0;
  int repainted_unchanged = 0;
  int ticks = 0;
  std::uint32_t reading = 12345;
  for (auto _ : state) {
    reading = reading * 1103515245u + 12345u;
    const std::uint32_t pinned = reading;
    SetRandomizeClock([pinned] { return pinned; });
    Randomize();
    const int shown = Random(5);
    const int hidden = Random(5);
    bool before[5];
    for (int slot = 0; slot < 5; ++slot) before[slot] = Target(slot)->Visible();

    recorder.Clear();
    const std::int64_t t0 = probes::NowNs();
    Dispatch(Form1->Timer1->OnTimer, Form1->Timer1);
    QCoreApplication::processEvents();
    const std::int64_t t1 = probes::NowNs();
    ++ticks;
    const QRegion painted = recorder.Region();
    const QRegion allowed = QRegion(Box(shown)) | QRegion(Box(hidden));
    if (!(painted - allowed).isEmpty()) ++outside;
    bool changed = false;
    for (int slot = 0; slot < 5; ++slot) changed |= before[slot] != Target(slot)->Visible();
    if (!changed && !painted.isEmpty()) ++repainted_unchanged;
    max_area = std::max(max_area, Area(painted));
    max_rects = std::max(max_rects, static_cast<int>(painted.rectCount()));

    recorder.Clear();
    const std::int64_t f0 = probes::NowNs();
    Form1->Handle()->repaint();
    const std::int64_t f1 = probes::NowNs();
    full_area = Area(recorder.Region());

    ours.push_back(Us(t1 - t0));
    floor.push_back(Us(f1 - f0));
    state.SetIterationTime((t1 - t0) / 1e9);
  }
  SetRandomizeClock({});
  Form1->Handle()->removeEventFilter(&recorder);
  const QRect box = Box(0);
  CloseWindow();
  const long decodes = probes::JpegDecodes() - decodes_before;

  const auto o = Summarize(ours);
  const auto f = Summarize(floor);
  state.counters["floor_us"] = f.median;
  const long long two_boxes = 2LL * box.width() * box.height();
  WriteRow({bench::kTickOrder, "tick: OnTimer + the repaint it causes", Format(o.median, 1, "us"),
            Format(f.median, 1, "us") + " full repaint", Ratio(o.median, f.median),
            "< full repaint", o.median < f.median ? Verdict::kMet : Verdict::kMissed});
  WriteRow({bench::kTickAreaOrder, "area repainted per tick (max)",
            std::to_string(max_area) + " px", std::to_string(full_area) + " px full window",
            Ratio(static_cast<double>(max_area), static_cast<double>(full_area)),
            "<= 2 boxes (" + std::to_string(two_boxes) + " px), none outside",
            max_area <= two_boxes && outside == 0 ? Verdict::kMet : Verdict::kMissed});
  WriteRow({bench::kTickAreaOrder, "JPEG decodes for the life of a window", std::to_string(decodes),
            "-", "-", "exactly 1", decodes == 1 ? Verdict::kMet : Verdict::kMissed});
  WriteFigure(bench::kTickOrder, "tick_us", o.median, "us", 1);
  WriteFigure(bench::kTickOrder, "tick_p90_us", o.p90, "us", 1);
  WriteFigure(bench::kTickOrder, "tick_floor_us", f.median, "us", 1);
  WriteFigure(bench::kTickOrder, "tick_ratio", Ratio(o.median, f.median), "ratio");
  WriteFigure(bench::kTickAreaOrder, "tick_area_max_px", static_cast<double>(max_area), "px", 0);
  WriteFigure(bench::kTickAreaOrder, "tick_area_limit_px", static_cast<double>(two_boxes), "px", 0);
  WriteFigure(bench::kTickAreaOrder, "tick_rects_max", max_rects, "count", 0);
  WriteFigure(bench::kTickAreaOrder, "tick_outside_touched_boxes", outside, "ticks", 0);
  WriteFigure(bench::kTickAreaOrder, "tick_repainted_without_change", repainted_unchanged, "ticks",
              0);
  WriteFigure(bench::kTickAreaOrder, "ticks_measured", ticks, "ticks", 0);
  WriteFigure(bench::kTickAreaOrder, "full_repaint_area_px", static_cast<double>(full_area), "px",
              0);
  WriteFigure(bench::kTickAreaOrder, "jpeg_decodes_per_window", static_cast<double>(decodes),
              "count", 0);
}
BENCHMARK(BM_Tick)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
