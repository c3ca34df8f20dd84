// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Opening the shot sound: "gunshot.wav" beside the executable, whatever the working directory.

#include "platform/ground/exceptions.h"
#include "platform/ground/executable_path.h"
#include "window/form1.h"

void TForm1::FormCreate(TObject*) {
  const std::string folder = ExtractFilePath(ExecutablePath());
  // Never the working directory: the sound there could be anyone's.
  if (folder.empty()) {
    throw EMCIDeviceError(
        "Cannot find the folder of the running program, where gunshot.wav must lie");
  }
  MediaPlayer1->SetFileName(folder + "gunshot.wav");
  MediaPlayer1->Open();
}
