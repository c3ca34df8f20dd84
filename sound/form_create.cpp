// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Opening the shot sound: "gunshot.wav" beside the executable, whatever the working directory.

#include "platform/executable_path.h"
#include "window/form1.h"

void TForm1::FormCreate(TObject*) {
  MediaPlayer1->SetFileName(ExtractFilePath(ExecutablePath()) + "gunshot.wav");
  MediaPlayer1->Open();
}
