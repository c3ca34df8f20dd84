// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

class QAccessibleInterface;
class TGraphicControl;

// What assistive tools (screen readers and the like) see of a form: its window as a frame, and
// under it every control in creation order, the graphic controls through accessible objects of
// their own. Installed once by the program (see InstallAccessibility), this layer makes the form
// windows known to Qt and observes what the controls announce. Nothing is made or sent while no
// assistive tool listens. UI thread only.

// Installs what assistive tools see: the form windows' accessible objects, for the forms made
// from then on, and the observer of what the controls announce. Before the first control is
// made; installing again changes nothing.
void InstallAccessibility();

// Makes the accessible object of a graphic control of its kind; null for a control of another
// kind.
using AccessibleFaceMaker = QAccessibleInterface* (*)(TGraphicControl& control);

// Gives a kind of graphic control an accessible face of its own, before its controls are made;
// registering a maker again changes nothing. A control gets the face of the first registered
// kind it is of (registered kinds do not derive from one another), else the face every graphic
// control has: its box, name and description, and while it takes clicks a button's role with
// one press action.
void RegisterAccessibleFace(AccessibleFaceMaker make);

// The face of a label: static text read as its caption (see AccessibleLabel).
QAccessibleInterface* AccessibleLabelFace(TGraphicControl& control);

// The accessible object of a graphic control on a form, made on first use and kept until the
// control goes; null for a control on no form.
QAccessibleInterface* GraphicControlAccessible(TGraphicControl& control);
