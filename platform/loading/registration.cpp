// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/loading/registration.h"

#include "platform/accessibility/accessibility.h"
#include "platform/components/button.h"
#include "platform/components/image.h"
#include "platform/components/label.h"
#include "platform/components/timer.h"
#include "platform/components/track_bar.h"
#include "platform/media/media_player.h"
#include "platform/properties/component_factory.h"

// Form descriptions name their classes as text, so each string here has to match what stands after
// the colon in `object Name: TClass`, and a class the reader does not know raises EReadError.
// Labels also get their accessible face here.
void RegisterPlatform() {
  RegisterComponentClass<TButton>("TButton");
  RegisterComponentClass<TImage>("TImage");
  RegisterComponentClass<TLabel>("TLabel");
  RegisterComponentClass<TMediaPlayer>("TMediaPlayer");
  RegisterComponentClass<TTimer>("TTimer");
  RegisterComponentClass<TTrackBar>("TTrackBar");

  RegisterAccessibleFace(AccessibleLabelFace);
  InstallAccessibility();
}
