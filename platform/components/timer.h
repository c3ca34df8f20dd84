// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>

#include "platform/components/component.h"

class TimerHost;

// A message-driven timer on the user-interface thread: OnTimer runs every Interval
// milliseconds while Enabled. A late tick is not made up and ticks never pile up. Assigning
// the Enabled or Interval it already has changes nothing; a new Interval restarts a running
// timer, so its next tick comes one new period later. If the system has no timer to give,
// setting the timer going raises EOutOfResources("Not enough timers available") and the
// timer keeps its settings but does not tick.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);

  TNotifyEvent OnTimer;
  void SetOnTimer(TNotifyEvent handler);

  // Milliseconds until the next tick, or -1 when the timer is not running.
  int RemainingTime() const;

  void Loaded() override;
  const PropertyTable& Properties() const override;

 private:
  friend class TimerHost;
  void UpdateTimer();
  void Tick();

  std::unique_ptr<TimerHost> host_;
  bool enabled_ = true;
  unsigned interval_ = 1000;
};
