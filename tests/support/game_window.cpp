// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "support/game_window.h"

#include <QTest>
#include <QWidget>

#include <stdexcept>

#include "game/game_rules.h"
#include "platform/ground/dispatch.h"
#include "platform/ground/random.h"
#include "platform/loading/application.h"

namespace {

// The game's window class, reading its description from a file instead of the program's
// resources. Each one is Form1 from the moment it exists, as CreateForm(Form1) makes it.
class TForm1FromFile : public TForm1 {
 public:
  // The override of DescriptionResource is not reachable while the TForm1 constructor runs, so the
  // description must be read after construction. The path arrives through the static
  // next_description and is copied, so a window made later cannot change this one's.
  explicit TForm1FromFile(TComponent* owner) : TForm1(owner), description_(next_description) {
    Form1 = this;
  }
  std::string DescriptionResource() const override { return description_; }

  // The description file the next one made reads.
  static inline std::string next_description;

 private:
  const std::string description_;
};

}  // namespace

// Score is a global that outlives a window, so it is cleared before each one is made.
GameWindow::GameWindow() {
  Score = 0;
  Application->CreateForm(Form1);
  Form1->Show();
}

GameWindow::GameWindow(const std::string& folder) {
  Score = 0;
  // Must be set before CreateForm, whose call carries no path; the constructor copies it from
  // here.
  TForm1FromFile::next_description = folder + "/form1.txt";
  TForm1FromFile* form = nullptr;
  Application->CreateForm(form);
  Form1->Show();
}

GameWindow::~GameWindow() {
  delete Form1;
  Form1 = nullptr;
  // Replaces a clock fixed by SetClockReading, so its reading does not carry over into the next
  // test.
  SetRandomizeClock({});
}

TImage* GameWindow::Target(int slot) const {
  // Slot 0 is Image1 and slot 4 is Image5; the index is not checked.
  TImage* const targets[] = {Form1->Image1, Form1->Image2, Form1->Image3, Form1->Image4,
                             Form1->Image5};
  return targets[slot];
}

bool GameWindow::TargetUp(int slot) const { return Target(slot)->Visible(); }

void GameWindow::ClickAt(int x, int y) const {
  QTest::mouseClick(Form1->Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

void GameWindow::ClickTarget(int slot) const {
  const TImage* target = Target(slot);
  ClickAt(target->Left() + target->Width() / 2, target->Top() + target->Height() / 2);
}

void GameWindow::PressStart() const { QTest::mouseClick(Form1->Button1->Handle(), Qt::LeftButton); }

void GameWindow::Tick() const { Dispatch(Form1->Timer1->OnTimer, Form1->Timer1); }

void SetClockReading(std::uint32_t reading) {
  // The reading is captured by value, so each Randomize sees the same one until the clock is
  // replaced.
  SetRandomizeClock([reading] { return reading; });
}

// Tries readings from 0 up, seeding and drawing twice as it expects the tick to do. On a match the
// clock is left at that reading, so the next Randomize starts the same pair of draws again. A pair
// that Random(5) cannot give ends in the throw.
std::uint32_t ArrangeNextTick(int shown, int hidden) {
  for (std::uint32_t reading = 0; reading < 100000; ++reading) {
    SetClockReading(reading);
    Randomize();
    const int r = Random(5);
    const int s = Random(5);
    if (r == shown && s == hidden) return reading;
  }
  throw std::logic_error("no clock reading gives that pair of draws");
}
