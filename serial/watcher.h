// The watcher thread of an open component: sleeps until the device reports
// received characters, then announces them on the main thread and waits
// until the announcement has been dealt with.
//
// The reception rules live here, the same for every backend: the stop
// signal wins over data that keeps coming; one announcement counts at most
// kInputQueueSize bytes; a byte the handler has been told of and left in
// the queue is not announced again until more arrive.
#pragma once

#include <cstdint>
#include <functional>

#include "lcl/thread.h"
#include "serial/backend.h"
#include "serial/device.h"

namespace serial {

class Watcher final : public TThread {
 public:
  // `on_received` runs on the main thread, once per announcement, with the
  // number of bytes waiting (1 to kInputQueueSize), while this thread waits.
  // Whatever it throws ends the watcher without a word: the component then
  // announces nothing more until it is closed and opened again. `on_lost`
  // runs on the main thread, at most once, when the device has gone (the
  // wait or a count says so, or `on_received` failed with an error that
  // means it); the watcher has then finished with the device and ends.
  // `backend`, which opened `device`, tells which errors mean that.
  Watcher(const Backend& backend, Device& device, std::function<void(int32_t count)> on_received,
          std::function<void()> on_lost);
  ~Watcher() override;

  // Any thread: no announcement starts from now on, and the watcher ends.
  // One already handed to the main thread is still carried out there.
  void RequestStop() noexcept;

  // Main thread, from the component's string read: `bytes` of the bytes
  // announced were taken from the queue. Reads outside an announcement
  // are not counted.
  void Took(int bytes);

 protected:
  void Execute() override;

 private:
  void Announce();  // main thread, during a hand-off

  const Backend& backend_;                    // outlives this thread, as the device does
  Device& device_;                            // outlives this thread (see Device)
  std::function<void(int32_t)> on_received_;  // called on the main thread only
  std::function<void()> on_lost_;             // called on the main thread only
  // Written on the main thread during a hand-off, read by this thread once
  // the hand-off has returned.
  int32_t seen_ = 0;  // queued bytes the handler has been told of and left there
  // Main thread only.
  bool announcing_ = false;
  int taken_ = 0;
};

}  // namespace serial
