// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

class QAccessibleInterface;
class TControl;
class TGraphicControl;
class TLabel;

// What assistive tools (screen readers and the like) see of a form: its window as a frame, and
// under it every control in creation order, the graphic controls through objects of their own
// kind. Nothing is made or sent while no assistive tool listens.

// Makes the form windows known to assistive tools; called by each form window, installs once.
void InstallFormAccessibility();

// The accessible object of a graphic control on a form, made on first use and kept until the
// control goes; null for a control on no form.
QAccessibleInterface* GraphicControlAccessible(TGraphicControl& control);

// Tell the listening tools that the control came up or went down, that its name or description
// changed, or that the label's caption changed from `old_caption`. Nothing is told while a
// control loads.
void AccessibleVisibilityChanged(TGraphicControl& control);
void AccessibleNameChanged(TGraphicControl& control);
void AccessibleDescriptionChanged(TGraphicControl& control);
void AccessibleCaptionChanged(TLabel& label, const std::string& old_caption);

// Drops the accessible object of a control that is going away.
void ForgetAccessible(const TControl* control);
