/*
 * A helper thread sleeps until Queued marks requests pending, then flushes after an idle period in
 * which generation_ stayed the same. The state is shared under the display's mutex, which the
 * waits release.
 */
#include "keyboard/x11/deferred_flush.h"

#include <X11/Xlib.h>

namespace keyboard::x11 {

DeferredFlush::DeferredFlush(std::mutex& display_mutex, Display* display,
                             std::chrono::microseconds idle)
    : mutex_(display_mutex), display_(display), idle_(idle), thread_([this] { Run(); }) {}

DeferredFlush::~DeferredFlush() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  // The lock is given up before this, since Run needs it to leave its wait.
  thread_.join();
}

void DeferredFlush::Queued() {
  ++generation_;
  if (!pending_) {
    pending_ = true;
    wake_.notify_one();
  }
}

void DeferredFlush::FlushNow() {
  if (pending_) XFlush(display_);
  pending_ = false;
}

void DeferredFlush::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return pending_ || stop_; });
    // Wait for a whole idle period in which nothing new was queued.
    uint64_t seen = 0;
    // With generation_ at 5 before the wait and 7 after it, another idle period follows.
    do {
      seen = generation_;
      wake_.wait_for(lock, idle_, [this] { return stop_; });
    } while (!stop_ && generation_ != seen);
    if (pending_) XFlush(display_);
    pending_ = false;
    if (stop_) return;
  }
}

}  // namespace keyboard::x11
