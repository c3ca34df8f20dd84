// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The floor for start-up and memory: what a plain Qt Widgets program needs for a window of
// the game's size (352x325) showing the same background picture, with a push button and a
// slider, centred on the screen as the game's window is. With two arguments X Y the window
// goes there instead (the idle figures run it beside the game).
//
// Built a second time with FLOOR_WITH_SDL_AUDIO, it also links SDL2 and opens an audio
// device as the game's shot does (256 frames, the sound's format) before showing: that
// floor tells the sound library's share of the game's start-up and memory from the rest.

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#ifdef FLOOR_WITH_SDL_AUDIO
#include <SDL.h>

namespace {
void SDLCALL Silence(void*, Uint8* stream, int len) { std::memset(stream, 0, len); }
}  // namespace
#endif

int main(int argc, char** argv) {
  QApplication application(argc, argv);
#ifdef FLOOR_WITH_SDL_AUDIO
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 1;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16LSB;
  wanted.channels = 1;
  wanted.samples = 256;
  wanted.callback = Silence;
  SDL_AudioSpec granted{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) return 1;
  SDL_PauseAudioDevice(device, 0);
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
