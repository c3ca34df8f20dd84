// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The game's window built from its own description with damaged copies of its pictures: each
// damaged picture is reported once, the window opens without it, and the game plays. A picture
// that cannot be decoded is reported once however often it is painted.

#include <gtest/gtest.h>
#include <jerror.h>

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/loading/form_reader.h"
#include "support/built_in_pictures.h"
#include "support/game_window.h"
#include "support/picture_files.h"
#include "support/reported_errors.h"
#include "support/test_form.h"
#include "support/window_pixels.h"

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
    TakeReportedErrors();
  }

  // The game's description and pictures in the folder, as shipped but for `damaged`.
  void WriteFiles(const std::map<std::string, Bytes>& damaged) {
    for (const char* name : {"form1.txt", "background.jpg", "target.bmp", "icon.png"}) {
      ASSERT_NO_FATAL_FAILURE(
          WriteFile(folder_.filePath(name), ResourceBytes(QString(":/window/") + name)));
    }
    for (const auto& [name, bytes] : damaged) {
      ASSERT_NO_FATAL_FAILURE(WriteFile(folder_.filePath(QString::fromStdString(name)), bytes));
    }
  }

  // Builds the window from the folder as the program builds its own and shows it.
  void Open() { game_.emplace(folder_.path().toStdString()); }
  void Close() { game_.reset(); }

  // The reports since the last look are `expected`; those made while reading name the line.
  void ExpectReports(const std::vector<Report>& expected, bool name_the_line) {
    const std::vector<std::string> reported = TakeReportedErrors();
    ASSERT_EQ(reported.size(), expected.size()) << ::testing::PrintToString(reported);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string where = folder_.filePath("form1.txt").toStdString() + " line " +
                                std::to_string(LineOf(expected[i].line_text)) + ": ";
      if (name_the_line) {
        EXPECT_EQ(reported[i].rfind(where, 0), 0u) << reported[i];
      }
      EXPECT_NE(reported[i].find(expected[i].key_word), std::string::npos) << reported[i];
      EXPECT_EQ(reported[i].back(), '.') << reported[i];
    }
  }

  QTemporaryDir folder_;
  std::optional<GameWindow> game_;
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
      {"all three",
       {{"background.jpg", junk}, {"target.bmp", junk}, {"icon.png", junk}},
       {icon, background, target},
       {}},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(WriteFiles(c.damaged));
    ASSERT_NO_THROW(Open());
    ASSERT_NO_FATAL_FAILURE(ExpectReports(c.at_build, true));
    ASSERT_TRUE(game_->form().Showing());
    EXPECT_TRUE(game_->form().MediaPlayer1->IsOpen());

    // Painting, twice, reports what only shows then, once.
    const QImage shown = Grab(game_->form());
    QCoreApplication::processEvents();
    Grab(game_->form());
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(ExpectReports(c.at_paint, false));
    if (c.damaged.count("background.jpg") != 0) {
      // Where the background would be, the window's own colour shows.
      EXPECT_EQ(Opaque(shown.pixel(100, 20)), ButtonColour());
    }
    if (c.damaged.count("icon.png") != 0) {
      EXPECT_TRUE(game_->form().Handle()->windowIcon().isNull());
    }

    // The game plays: Start, a tick brings a target up, a click on its box hits it.
    game_->PressStart();
    ArrangeNextTick(2, 3);
    game_->Tick();
    ASSERT_TRUE(game_->TargetUp(2));
    game_->ClickTarget(2);
    EXPECT_FALSE(game_->TargetUp(2));
    EXPECT_EQ(game_->form().Label1->Caption(), "1");
    EXPECT_TRUE(TakeReportedErrors().empty());
    Close();
  }
}

TEST(PictureForm, UndecodableBackgroundIsReportedOnceNotOnEveryRepaint) {
  TakeReportedErrors();
  const char* description = R"(object Test: TTestForm
  ClientWidth = 352
  ClientHeight = 288
  object back: TImage
    Width = 353
    Height = 289
    Picture.Data = TJPEGImage 'background.jpg'
  end
end
)";
  TTestForm form(nullptr);
  ReadFormDescription(form, description, "test.txt",
                      PicturesOf({{"background.jpg", UndecodableBackground()}}));
  form.Show();
  QImage shown;
  for (int paint = 0; paint < 3; ++paint) {
    shown = Grab(form);
    form.Handle()->repaint();
    QCoreApplication::processEvents();
  }
  const std::vector<std::string> expected = {"JPEG error #" + std::to_string(JERR_NO_QUANT_TABLE) +
                                             "."};
  EXPECT_EQ(TakeReportedErrors(), expected);
  // Where the picture would be, the window shows its own colour.
  EXPECT_EQ(Opaque(shown.pixel(100, 100)), ButtonColour());
}

}  // namespace
