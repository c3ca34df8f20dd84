// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <vector>

#include "platform/ground/color.h"
#include "platform/ground/font.h"
#include "platform/ground/rect.h"

class QWidget;
class TControl;
class TWinControl;

// What a control asks of the form it lies on, and all it asks: the controls reach their form
// through this alone (TForm is the one that implements it), so that a control's code needs
// nothing else of the form. UI thread.
class ControlParent {
 public:
  // The window the windowed controls' widgets are children of.
  virtual QWidget* Handle() const = 0;
  // Where the client area lies in Handle(), in its pixels: the whole window, unless a desktop
  // holds a window of fixed size larger than that size, which keeps the client area at its
  // size in the middle of the window.
  virtual TRect ClientAreaInWindow() const = 0;
  // The colour and the font of controls that take their parent's.
  virtual TColor Color() const = 0;
  virtual const TFont& Font() const = 0;

  // Marks `rect` of the client area for the next paint; graphic controls call it.
  virtual void InvalidateRect(const TRect& rect) = 0;
  // The windowed controls, in Tab order.
  virtual std::vector<TWinControl*> WinControls() const = 0;
  // Orders the windowed controls' Tab sequence by their TabOrder, once loaded; called by a
  // windowed control whose TabOrder changed.
  virtual void TabOrderChanged() = 0;
  // Drops what the form and its window keep of `control` (a press on it) and announces that it
  // goes to the control observer; called by every control as it goes.
  virtual void ForgetControl(TControl* control) = 0;

 protected:
  // Not destroyed through this interface: the form is a component, destroyed by its owner.
  ~ControlParent() = default;
};
