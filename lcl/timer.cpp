#include "lcl/timer.h"

#include <cstdint>
#include <limits>

#include "lcl/application.h"
#include "lcl/sysutils.h"

namespace {
constexpr uint32_t kLargestArmableInterval = std::numeric_limits<int32_t>::max();
}

// A timer starts as the framework's do: enabled, with a 1000 ms interval, and
// armed at once. Its first tick can only come from the message loop, so an
// owner that disables it or sets another interval right after making it (as
// the window description does) never sees that default tick.
TTimer::TTimer(TComponent* owner)
    : TComponent(owner), peer_(Application->Widgetset().CreateTimer([this] { Tick(); })) {
  Rearm();
}

TTimer::~TTimer() {
  peer_->Stop();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Rearm();
}

void TTimer::SetInterval(uint32_t interval_ms) {
  if (interval_ms == interval_) return;
  interval_ = interval_ms;
  Rearm();
}

void TTimer::Rearm() {
  peer_->Stop();
  if (!enabled_ || interval_ == 0) return;
  if (interval_ > kLargestArmableInterval) throw Exception("No timers available");
  peer_->Start(interval_);
}

void TTimer::Tick() {
  if (!enabled_ || !OnTimer) return;
  Application->Dispatch([this] { OnTimer(this); });
}
