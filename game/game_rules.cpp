// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The game: Start, the tick that brings targets up and down, hits and the speed slider.

#include "game/game_rules.h"

#include <string>

#include "platform/ground/random.h"
#include "window/form1.h"

std::int32_t Score = 0;

namespace {

TImage* TargetInSlot(int slot) {
  TImage* const targets[] = {Form1->Image1, Form1->Image2, Form1->Image3, Form1->Image4,
                             Form1->Image5};
  return targets[slot];
}

// A hit on `target`: the shot first (if it cannot sound, the hit ends with its error),
// then the target goes down and the score counts.
void Hit(TImage* target) {
  Form1->MediaPlayer1->Play();
  target->SetVisible(false);
  // The counter wraps past its largest value, as a 32-bit register does.
  Score = static_cast<std::int32_t>(static_cast<std::uint32_t>(Score) + 1u);
  Form1->Label1->SetCaption(std::to_string(Score));
}

}  // namespace

void ShowRandomTarget() { TargetInSlot(Random(5))->SetVisible(true); }

void HideRandomTarget() { TargetInSlot(Random(5))->SetVisible(false); }

void TForm1::Button1Click(TObject*) {
  Label2->SetVisible(false);
  Timer1->SetEnabled(true);
}

void TForm1::Timer1Timer(TObject*) {
  Randomize();
  ShowRandomTarget();
  HideRandomTarget();
}

void TForm1::Image1Click(TObject*) { Hit(Image1); }
void TForm1::Image2Click(TObject*) { Hit(Image2); }
void TForm1::Image3Click(TObject*) { Hit(Image3); }
void TForm1::Image4Click(TObject*) { Hit(Image4); }
void TForm1::Image5Click(TObject*) { Hit(Image5); }

void TForm1::TrackBar1Change(TObject*) {
  Timer1->SetInterval(static_cast<unsigned>(TrackBar1->Position()));
}
