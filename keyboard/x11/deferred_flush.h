// Sends a connection's queued requests once its user has paused.
//
// Xlib queues requests and writes them when told to (or when its buffer is
// full). Each write wakes the X server, which then handles the few requests
// it finds and passes the resulting events on to the focused client, so many
// small writes cost far more than their syscalls: on a busy two-core machine
// an XTest loop flushed after every character ran at 50-60% of the same loop
// flushed once, and after every event at 45-65% (bench/keyboard). So events
// are only queued as they come, and a whole text goes out when SendKeys ends
// (FlushNow, through KeyService::Flush). Single key events given outside a
// text have no such end: for them a helper thread flushes once nothing new
// has been queued for a short while, so they still reach the server within
// two idle periods of the last one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "keyboard/x11/x_display.h"

namespace keyboard::x11 {

class DeferredFlush {
 public:
  // `display_mutex` guards every use of `display`, by the owner and by the
  // helper thread alike.
  DeferredFlush(std::mutex& display_mutex, _XDisplay* display, std::chrono::microseconds idle);
  // Flushes what is still queued and stops the helper thread.
  ~DeferredFlush();
  DeferredFlush(const DeferredFlush&) = delete;
  DeferredFlush& operator=(const DeferredFlush&) = delete;

  // Tells that requests were queued. Call with `display_mutex` held.
  void Queued();
  // Sends what is queued now. Call with `display_mutex` held.
  void FlushNow();

 private:
  void Run();

  std::mutex& mutex_;
  _XDisplay* display_;
  const std::chrono::microseconds idle_;
  std::condition_variable wake_;
  bool pending_ = false;     // queued and not yet flushed
  uint64_t generation_ = 0;  // counts Queued() calls
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace keyboard::x11
