// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Fuzz target: the window-description reader, as a form's Build uses it, on a form class that
// offers a few fields and handlers (under the game window's class name, so the game's own
// description reads through). Pictures come from a few small fixed files, one of them damaged;
// any other name is missing. Any text either builds the form or is refused with EReadError;
// a built form is then painted once, as the window would be.

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/components/form.h"
#include "platform/components/image.h"
#include "platform/components/label.h"
#include "platform/components/timer.h"
#include "platform/ground/exceptions.h"
#include "platform/loading/application.h"
#include "platform/loading/form_reader.h"
#include "platform/media/media_player.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class TFuzzForm : public TForm {
 public:
  TFuzzForm() : TForm(nullptr) {}

  TImage* back = nullptr;
  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;
  TTimer* Timer1 = nullptr;
  TMediaPlayer* MediaPlayer1 = nullptr;

  void Handled(TObject*) { ++handled; }
  int handled = 0;

  const FormBindings& Bindings() const override {
    static const FormBindings kBindings{
        "TForm1",
        {BindField("back", &TFuzzForm::back), BindField("Image1", &TFuzzForm::Image1),
         BindField("Label1", &TFuzzForm::Label1), BindField("Timer1", &TFuzzForm::Timer1),
         BindField("MediaPlayer1", &TFuzzForm::MediaPlayer1)},
        {BindHandler("FormCreate", &TFuzzForm::Handled),
         BindHandler("Timer1Timer", &TFuzzForm::Handled),
         BindHandler("Button1Click", &TFuzzForm::Handled),
         BindHandler("Image1Click", &TFuzzForm::Handled),
         BindHandler("Image2Click", &TFuzzForm::Handled),
         BindHandler("Image3Click", &TFuzzForm::Handled),
         BindHandler("Image4Click", &TFuzzForm::Handled),
         BindHandler("Image5Click", &TFuzzForm::Handled),
         BindHandler("TrackBar1Change", &TFuzzForm::Handled)}};
    return kBindings;
  }
};

Bytes Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format)) std::abort();
  return {bytes.begin(), bytes.end()};
}

std::map<std::string, Bytes>& Pictures() {
  static std::map<std::string, Bytes> pictures;
  return pictures;
}

Bytes LoadPicture(const std::string& name) {
  const auto it = Pictures().find(name);
  if (it == Pictures().end()) throw std::runtime_error("no file " + name);
  return it->second;
}

// Widgets' complaints about odd sizes would only slow the fuzzer down.
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader makes widgets: a headless application, with errors kept from modal boxes.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  qInstallMessageHandler(Quiet);
  // Kept for the whole run; it is reachable through `Application`.
  new TApplication("fuzz_description");
  Application->OnException = [](const std::exception&) {};

  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(qRgb(10, 20, 30));
  picture.setPixel(0, 1, qRgb(200, 0, 0));
  Pictures()["target.bmp"] = Encoded(picture, "BMP");
  Pictures()["background.jpg"] = Encoded(picture.scaled(16, 8), "JPEG");
  Pictures()["icon.png"] = Encoded(picture, "PNG");
  Pictures()["junk.bmp"] = {'B', 'M', 1, 2, 3};
  Pictures()["junk.jpg"] = {0xFF, 0xD8, 0xFF, 0xD9};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TFuzzForm form;
  int damaged = 0;
  try {
    ReadFormDescription(form, text, "fuzz.txt", LoadPicture,
                        [&damaged](const std::string&, const std::string& message) {
                          if (message.rfind("fuzz.txt line ", 0) != 0) std::abort();
                          ++damaged;
                        });
  } catch (const EReadError& error) {
    if (std::string(error.what()).rfind("fuzz.txt", 0) != 0) std::abort();
    return 0;
  }
  if (form.Loading()) std::abort();
  QImage canvas(64, 48, QImage::Format_RGB32);
  QPainter painter(&canvas);
  form.PaintControls(painter, {0, 0, canvas.width(), canvas.height()});
  return 0;
}
