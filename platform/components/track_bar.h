// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include "platform/components/win_control.h"

class QObject;
class QSlider;

// A horizontal slider from Min (left) to Max (right), keyed as a common-controls slider: Left
// and Up move it towards Min and Right and Down towards Max by LineSize (1), Page Up towards Min
// and Page Down towards Max by PageSize (2), as does a click in the channel beside the thumb;
// Home goes to Min and End to Max. Tick marks every Frequency values, just below the thumb so
// that they stay in view where the window cuts off the control's lower edge; a thumb 20 pixels
// long. OnChange is raised for every scroll notification the user causes, also when the
// position did not change, and never for settings made by the program or while loading.
class TTrackBar : public TWinControl {
 public:
  explicit TTrackBar(TComponent* owner);

  int Min() const;
  int Max() const;
  int Position() const { return position_; }
  void SetMin(int min);
  void SetMax(int max);
  void SetPosition(int position);
  // Moves the slider to `value` as a user could: rounded to the nearest position (halves away
  // from zero) and held within Min..Max, so a value beyond an end lands on that end; raises
  // OnChange when the position changes. Not a number changes nothing. For assistive tools.
  void SetPositionFromTool(double value);
  int Frequency() const;
  void SetFrequency(int frequency);

  TNotifyEvent OnChange;

  const PropertyTable& Properties() const override;

  // The track bar whose widget `handle` is; null for any other object.
  static TTrackBar* OfHandle(QObject* handle);

 private:
  QSlider* Slider() const;
  void Scrolled();

  int position_ = 0;
};
