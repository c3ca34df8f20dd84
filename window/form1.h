// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include "platform/components/button.h"
#include "platform/components/form.h"
#include "platform/components/image.h"
#include "platform/components/label.h"
#include "platform/components/timer.h"
#include "platform/components/track_bar.h"
#include "platform/media/media_player.h"

// The game's one window. Its components and their settings come from its stored description;
// the handlers are the game's rules (game/) and the opening of the shot sound (sound/).
class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* owner);

  // Components, set when the description is read.
  TImage* back = nullptr;
  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TImage* Image3 = nullptr;
  TImage* Image4 = nullptr;
  TImage* Image5 = nullptr;
  TTimer* Timer1 = nullptr;
  TButton* Button1 = nullptr;
  TLabel* Label1 = nullptr;
  TMediaPlayer* MediaPlayer1 = nullptr;
  TLabel* Label2 = nullptr;
  TTrackBar* TrackBar1 = nullptr;
  TLabel* Label3 = nullptr;

  // Handlers, bound by name from the description.
  void Timer1Timer(TObject* Sender);
  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Image2Click(TObject* Sender);
  void Image1Click(TObject* Sender);
  void Image4Click(TObject* Sender);
  void Image3Click(TObject* Sender);
  void Image5Click(TObject* Sender);
  void TrackBar1Change(TObject* Sender);

  const FormBindings& Bindings() const override;
  std::string DescriptionResource() const override;
};

// The one main window, set as soon as it exists (before it is built).
extern TForm1* Form1;
