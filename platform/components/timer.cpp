// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/components/timer.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QTimerEvent>

#include <climits>

#include "platform/ground/dispatch.h"
#include "platform/ground/exceptions.h"
#include "platform/properties/property_table.h"
#include "platform/properties/property_value.h"

// Owns the Qt timer of one TTimer and hands its events back to it.
class TimerHost : public QObject {
 public:
  // Only binds the reference, since the TTimer is still being constructed when it makes its host.
  explicit TimerHost(TTimer& timer) : timer_(timer) {}
  ~TimerHost() override { Stop(); }

  // Starts a precise timer (ticks keep their period to the millisecond instead of drifting
  // within Qt's coarse 5 % window). False if the system gives none.
  bool Start(unsigned interval) {
    // Holds the host to one Qt timer; overwriting id_ while one runs would leave it ticking with
    // no id to kill it by.
    Stop();
    // Qt takes an int, so 3000000000 is held at 2147483647 instead of turning negative in the
    // cast.
    const int period = interval > INT_MAX ? INT_MAX : static_cast<int>(interval);
    id_ = startTimer(period, Qt::PreciseTimer);
    return id_ != 0;
  }

  void Stop() {
    if (id_ != 0) killTimer(id_);
    // Zero means no timer: a second Stop() then kills nothing and Remaining() gives -1.
    id_ = 0;
  }

  int Remaining() const {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    return id_ == 0 || dispatcher == nullptr ? -1 : dispatcher->remainingTime(id_);
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == id_) timer_.Tick();
  }

 private:
  TTimer& timer_;
  int id_ = 0;
};

TTimer::TTimer(TComponent* owner) : TComponent(owner), host_(std::make_unique<TimerHost>(*this)) {}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
  // Returning early keeps the current countdown, which UpdateTimer() would start afresh.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned interval) {
  if (interval_ == interval) return;
  interval_ = interval;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  OnTimer = std::move(handler);
  // With no check for an equal handler, each assignment restarts the countdown: with 300 ms left
  // of 1000, the next tick is again 1000 ms away. An empty handler stops the timer.
  UpdateTimer();
}

int TTimer::RemainingTime() const { return host_->Remaining(); }

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // Stopping first means that whichever condition below fails, no earlier timer goes on running.
  host_->Stop();
  if (Loading() || !enabled_ || interval_ == 0 || !OnTimer) return;
  if (!host_->Start(interval_)) throw EOutOfResources("Not enough timers available");
}

void TTimer::Tick() { Dispatch(OnTimer, this); }

const PropertyTable& TTimer::Properties() const {
  static const PropertyTable properties = PropertyTable::Of<TTimer>(
      TComponent::Properties(),
      {
          {"Enabled", SetWith(&TTimer::SetEnabled, &PropertyValue::AsBool)},
          {"Interval", SetWith(&TTimer::SetInterval, &PropertyValue::AsUnsigned)},
          {"OnTimer", SetWith(&TTimer::SetOnTimer, &PropertyValue::AsHandler)},
      });
  return properties;
}
