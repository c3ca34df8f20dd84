// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

class TControl;
class TGraphicControl;

// Whoever follows what the graphic controls show, such as what assistive tools see of them.
// The controls announce each change here and know nothing of who listens; a layer above
// installs itself. All calls come on the UI thread, also while a control loads.
class ControlObserver {
 public:
  // A form made its window, the toolkit's object for it.
  virtual void FormWindowMade() = 0;
  // The control came up or went down.
  virtual void VisibilityChanged(TGraphicControl& control) = 0;
  // The control's accessible name changed.
  virtual void NameChanged(TGraphicControl& control) = 0;
  // The control's accessible description changed.
  virtual void DescriptionChanged(TGraphicControl& control) = 0;
  // The text the control shows changed from `old_caption` to `caption`.
  virtual void CaptionChanged(TGraphicControl& control, const std::string& old_caption,
                              const std::string& caption) = 0;
  // The control is leaving its form; only its address may be used.
  virtual void Removed(const TControl* control) = 0;

 protected:
  // Observers are installed for the whole run and never destroyed through this interface.
  ~ControlObserver() = default;
};

// Installs the one observer the controls announce to, replacing any before it; null for none.
// It must outlive every control. UI thread; typically while the program starts.
void InstallControlObserver(ControlObserver* observer);

// The installed observer, or null while none is.
ControlObserver* InstalledControlObserver();
