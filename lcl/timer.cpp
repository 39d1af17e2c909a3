#include "lcl/timer.h"

#include <cstdint>
#include <limits>

#include "lcl/application.h"
#include "lcl/sysutils.h"

namespace {
constexpr uint32_t kLargestArmableInterval = std::numeric_limits<int32_t>::max();
}

// A timer starts disabled unless its owner enables it; the framework's own
// default (enabled, 1000 ms) only matters before the description sets it.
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
