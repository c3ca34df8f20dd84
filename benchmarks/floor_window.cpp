// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The floor for start-up and memory: what a plain Qt Widgets program needs for a window of
// the game's size (352x325) showing the same background picture, with a push button and a
// slider, centred on the screen as the game's window is. With two arguments X Y the window
// goes there instead (the idle figures run it beside the game).
//
// Built a second time with FLOOR_WITH_IDLE_STREAM, it is also what any program that sounds
// a hit on a PipeWire desktop holds before it shows: a thread loop and an inactive S16 stereo
// 48 kHz playback stream at node.latency 256/48000, connected at start.

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#ifdef FLOOR_WITH_IDLE_STREAM
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

namespace {

pw_stream* idle_stream = nullptr;

// On PipeWire's data thread, should the stream ever run: silence.
void Silence(void*) {
  pw_buffer* buffer = pw_stream_dequeue_buffer(idle_stream);
  if (buffer == nullptr) return;
  spa_data& out = buffer->buffer->datas[0];
  if (out.data != nullptr) {
    std::memset(out.data, 0, out.maxsize);
    out.chunk->offset = 0;
    out.chunk->stride = 4;
    out.chunk->size = out.maxsize;
  }
  pw_stream_queue_buffer(idle_stream, buffer);
}

const pw_stream_events kEvents = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.process = Silence;
  return events;
}();

// Starts the thread loop and connects the idle stream; false when PipeWire does not take it.
bool ConnectIdleStream(int* argc, char*** argv) {
  pw_init(argc, argv);
  pw_thread_loop* loop = pw_thread_loop_new("floor-stream", nullptr);
  if (loop == nullptr || pw_thread_loop_start(loop) != 0) return false;
  pw_thread_loop_lock(loop);
  pw_properties* properties = pw_properties_new(
      PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Game",
      PW_KEY_APP_NAME, "Marrowtide floor", PW_KEY_NODE_LATENCY, "256/48000", nullptr);
  idle_stream = pw_stream_new_simple(pw_thread_loop_get_loop(loop), "floor-stream", properties,
                                     &kEvents, nullptr);
  bool connected = false;
  if (idle_stream != nullptr) {
    std::uint8_t pod[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod, sizeof pod);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_S16;
    info.rate = 48000;
    info.channels = 2;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    const auto flags =
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_INACTIVE |
                                     PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    connected =
        pw_stream_connect(idle_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) == 0;
  }
  pw_thread_loop_unlock(loop);
  return connected;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  QApplication application(argc, argv);
#ifdef FLOOR_WITH_IDLE_STREAM
  if (!ConnectIdleStream(&argc, &argv)) return 1;
#endif
  QWidget window;
  window.setWindowTitle("Marrowtide floor");
  window.setFixedSize(352, 325);
  auto* picture = new QLabel(&window);
  picture->setPixmap(QPixmap(":/floor/background.jpg"));
  picture->setGeometry(0, 0, 352, 288);
  auto* button = new QPushButton(QString::fromUtf8("Старт"), &window);
  button->setGeometry(0, 288, 75, 25);
  auto* slider = new QSlider(Qt::Horizontal, &window);
  slider->setRange(500, 1000);
  slider->setValue(1000);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setGeometry(80, 288, 270, 41);
  if (argc == 3) {
    window.move(std::atoi(argv[1]), std::atoi(argv[2]));
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desktop = screen->availableGeometry();
    window.move(desktop.x() + (desktop.width() - 352) / 2,
                desktop.y() + (desktop.height() - 325) / 2);
  }
  window.show();
  button->setFocus();
  return application.exec();
}
