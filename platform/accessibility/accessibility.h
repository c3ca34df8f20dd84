// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <functional>

class QAccessibleInterface;
class TGraphicControl;

// What assistive tools (screen readers and the like) see of a form: its window as a frame, and
// under it every control in creation order, the graphic controls through accessible objects of
// their own. This layer installs itself as the program starts: it makes the form windows known
// to Qt and observes what the controls announce. Nothing is made or sent while no assistive
// tool listens. UI thread only.

// Makes the accessible object of a graphic control of its kind; null for a control of another
// kind.
using AccessibleFaceMaker = std::function<QAccessibleInterface*(TGraphicControl& control)>;

// Gives a kind of graphic control an accessible face of its own, while the program starts. A
// control gets the face of the first registered kind it is of (registered kinds do not derive
// from one another), else the face every graphic control has: its box, name and description,
// and while it takes clicks a button's role with one press action.
void RegisterAccessibleFace(AccessibleFaceMaker make);

// Registers `Face` for the graphic controls of class `Control` when the program starts: one of
// these, at namespace scope in the face's own file.
template <class Control, class Face>
class RegisteredAccessibleFace {
 public:
  RegisteredAccessibleFace() {
    RegisterAccessibleFace([](TGraphicControl& control) -> QAccessibleInterface* {
      auto* of_kind = dynamic_cast<Control*>(&control);
      return of_kind != nullptr ? new Face(*of_kind) : nullptr;
    });
  }
};

// The accessible object of a graphic control on a form, made on first use and kept until the
// control goes; null for a control on no form.
QAccessibleInterface* GraphicControlAccessible(TGraphicControl& control);
