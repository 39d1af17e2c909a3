// The watcher thread of an open component: sleeps until the device reports
// received characters, then hands the report to the main thread and waits
// until it has been dealt with.
#pragma once

#include <functional>

#include "lcl/thread.h"
#include "serial/device.h"

namespace serial {

class Watcher final : public TThread {
 public:
  // `on_received` runs on the main thread, once per report, while this
  // thread waits. Whatever it throws ends the watcher without a word: the
  // component then announces nothing more until it is closed and opened
  // again. `on_lost` runs on the main thread, at most once, when the device
  // has gone (the wait says so, or `on_received` failed with an error that
  // means it); the watcher has then finished with the device and ends.
  Watcher(Device& device, std::function<void()> on_received, std::function<void()> on_lost);
  ~Watcher() override;

 protected:
  void Execute() override;

 private:
  Device& device_;                     // outlives this thread (see Device)
  std::function<void()> on_received_;  // called on the main thread only
  std::function<void()> on_lost_;      // called on the main thread only
};

}  // namespace serial
