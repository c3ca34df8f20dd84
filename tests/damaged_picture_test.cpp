// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The game's window built from its own description with damaged copies of its pictures: each
// damaged picture is reported once, the window opens without it, and the game plays.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game_rules.h"
#include "platform/runtime/application.h"
#include "platform/runtime/random.h"
#include "support/built_in_pictures.h"
#include "support/game_window.h"
#include "support/reported_errors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void WriteFile(const QString& path, const Bytes& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// The line (from 1) of the game's description holding `text`, the first such.
int LineOf(const std::string& text) {
  const Bytes bytes = ResourceBytes(":/window/form1.txt");
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (line.find(text) != std::string::npos) return number;
  }
  ADD_FAILURE() << "no line with " << text;
  return 0;
}

// The game's window class, reading its description and pictures from a folder on disk.
class TForm1FromFolder : public TForm1 {
 public:
  explicit TForm1FromFolder(TComponent* owner) : TForm1(owner) {}
  std::string DescriptionResource() const override { return description; }
  static inline std::string description;
};

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// The background with its frame header naming a quantization table it never defines: the
// header reads, the pixels cannot be decoded.
Bytes UndecodableBackground() {
  Bytes bytes = ResourceBytes(":/window/background.jpg");
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      // Marker, length (2), precision (1), height (2), width (2), count (1), then the first
      // component's id, sampling, table.
      bytes[i + 2 + 2 + 1 + 2 + 2 + 1 + 2] = 3;
      return bytes;
    }
  }
  throw std::logic_error("no baseline frame header");
}

// The background with its frame header claiming 65500 x 65500 pixels, which would take 16 GB.
Bytes HugeBackground() {
  Bytes bytes = ResourceBytes(":/window/background.jpg");
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      // Marker, length (2), precision (1), then height and width, big-endian.
      for (std::size_t at : {i + 5, i + 7}) {
        bytes[at] = 0xFF;
        bytes[at + 1] = 0xDC;
      }
      return bytes;
    }
  }
  throw std::logic_error("no baseline frame header");
}

struct Report {
  std::string line_text;  // the description line the report names
  std::string key_word;   // a word the report holds
};

struct DamageCase {
  const char* name;
  std::map<std::string, Bytes> damaged;  // file name -> damaged contents
  std::vector<Report> at_build;          // reported while the window is made, in order
  std::vector<Report> at_paint;          // reported after its first paint (without a line)
};

class DamagedPicture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    TForm1FromFolder::description = folder_.filePath("form1.txt").toStdString();
    TakeReportedErrors();
  }
  void TearDown() override { Close(); }

  // The game's description and pictures in the folder, as shipped but for `damaged`.
  void WriteFiles(const std::map<std::string, Bytes>& damaged) {
    for (const char* name : {"form1.txt", "background.jpg", "target.bmp", "icon.png"}) {
      WriteFile(folder_.filePath(name), ResourceBytes(QString(":/window/") + name));
    }
    for (const auto& [name, bytes] : damaged) {
      WriteFile(folder_.filePath(QString::fromStdString(name)), bytes);
    }
  }

  // Builds the window as the program does and shows it.
  void Open() {
    Score = 0;
    TForm1FromFolder* form = nullptr;
    Application->CreateForm(form);
    Form1 = form;
    Form1->Show();
  }
  void Close() {
    delete Form1;
    Form1 = nullptr;
    SetRandomizeClock({});
  }

  // The reports since the last look are `expected`; those made while reading name the line.
  void ExpectReports(const std::vector<Report>& expected, bool name_the_line) {
    const std::vector<std::string> reported = TakeReportedErrors();
    ASSERT_EQ(reported.size(), expected.size()) << ::testing::PrintToString(reported);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string where = TForm1FromFolder::description + " line " +
                                std::to_string(LineOf(expected[i].line_text)) + ": ";
      if (name_the_line) {
        EXPECT_EQ(reported[i].rfind(where, 0), 0u) << reported[i];
      }
      EXPECT_NE(reported[i].find(expected[i].key_word), std::string::npos) << reported[i];
      EXPECT_EQ(reported[i].back(), '.') << reported[i];
    }
  }

  QImage Grab() const {
    return Form1->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  QTemporaryDir folder_;
};

TEST_F(DamagedPicture, EachIsReportedOnceAndTheGamePlaysWithoutIt) {
  const Report background{"'background.jpg'", "JPEG error #"};
  const Report target{"'target.bmp'", "Bitmap image is not valid"};
  const Report icon{"'icon.png'", "Icon image is not valid"};
  const Bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  const DamageCase cases[] = {
      {"background cut inside its header",
       {{"background.jpg", Cut(ResourceBytes(":/window/background.jpg"), 300)}},
       {background},
       {}},
      {"background whose pixels cannot be decoded",
       {{"background.jpg", UndecodableBackground()}},
       {},
       {background}},
      {"background claiming 65500 x 65500 pixels",
       {{"background.jpg", HugeBackground()}},
       {},
       {{"'background.jpg'", "Not enough memory for a 65500 x 65500 picture"}}},
      {"target cut inside its pixels (five images show it)",
       {{"target.bmp", Cut(ResourceBytes(":/window/target.bmp"), 5000)}},
       {target},
       {}},
      {"icon that is no picture", {{"icon.png", junk}}, {icon}, {}},
      {"all three", {{"background.jpg", junk}, {"target.bmp", junk}, {"icon.png", junk}},
       {icon, background, target}, {}},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFiles(c.damaged);
    ASSERT_NO_THROW(Open());
    ExpectReports(c.at_build, true);
    ASSERT_TRUE(Form1->Showing());
    EXPECT_TRUE(Form1->MediaPlayer1->IsOpen());

    // Painting, twice, reports what only shows then, once.
    const QImage shown = Grab();
    QCoreApplication::processEvents();
    Grab();
    QCoreApplication::processEvents();
    ExpectReports(c.at_paint, false);
    if (c.damaged.count("background.jpg") != 0) {
      // Where the background would be, the window's own colour shows.
      EXPECT_EQ(shown.pixel(100, 20) | 0xFF000000u,
                QApplication::palette().color(QPalette::Button).rgb() | 0xFF000000u);
    }
    if (c.damaged.count("icon.png") != 0) {
      EXPECT_TRUE(Form1->Handle()->windowIcon().isNull());
    }

    // The game plays: Start, a tick brings a target up, a click on its box hits it.
    QTest::mouseClick(Form1->Button1->Handle(), Qt::LeftButton);
    ClockReadingFor(2, 3);
    Form1->Timer1->OnTimer(Form1->Timer1);
    ASSERT_TRUE(Form1->Image3->Visible());
    const TImage* slot = Form1->Image3;
    QTest::mouseClick(Form1->Handle(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(slot->Left() + slot->Width() / 2, slot->Top() + slot->Height() / 2));
    EXPECT_FALSE(Form1->Image3->Visible());
    EXPECT_EQ(Form1->Label1->Caption(), "1");
    EXPECT_TRUE(TakeReportedErrors().empty());
    Close();
  }
}

}  // namespace
