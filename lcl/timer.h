// TTimer: a timer on the main thread with the framework's semantics.
//  - The first tick comes one interval after enabling, or after a change of
//    interval while enabled; then once every interval.
//  - Writing the value a property already has changes nothing.
//  - A tick that arrives after disabling is ignored.
//  - Interval 0 never ticks while enabled.
//  - An interval above 2147483647 cannot be armed: enabling the timer, or
//    giving an enabled timer such an interval, throws "No timers available"
//    and the timer counts as enabled but never ticks.
#pragma once

#include <cstdint>
#include <memory>

#include "lcl/classes.h"
#include "lcl/widgetset.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t interval_ms);

  TNotifyEvent OnTimer;

 private:
  void Rearm();
  void Tick();

  bool enabled_ = true;
  uint32_t interval_ = 1000;
  std::unique_ptr<lcl::TimerPeer> peer_;
};
