#include "serial/watcher.h"

#include <algorithm>
#include <utility>

#include "serial/cport.h"

namespace serial {

Watcher::Watcher(const Backend& backend, Device& device, std::function<void(int32_t)> on_received,
                 std::function<void()> on_lost)
    : backend_(backend),
      device_(device),
      on_received_(std::move(on_received)),
      on_lost_(std::move(on_lost)) {
  Start();
}

Watcher::~Watcher() {
  // The component stops and waits for us before it lets go of the device;
  // this is only the backstop that keeps a thread from outliving `device_`.
  RequestStop();
  WaitFor();
}

void Watcher::RequestStop() noexcept {
  Terminate();
  device_.Stop();
}

void Watcher::Took(int bytes) {
  if (announcing_) taken_ += bytes;
}

void Watcher::Execute() {
  bool lost = false;
  try {
    for (;;) {
      // Bytes beyond those seen are announced without waiting: no driver
      // that reports only a change of the queue (or an arrival) would wake
      // us for bytes that came while the handler ran, or that a count cut
      // to the queue size left out.
      if (device_.InputCount() <= seen_) {
        const Wake wake = device_.WaitForEvents(seen_);
        if (wake == Wake::kStopped) break;
        if (wake == Wake::kLost) {
          lost = true;
          break;
        }
        continue;
      }
      // The stop signal wins: however fast data comes, a close is never
      // held off by it, and what no announcement has reached is discarded
      // on the way out.
      if (Terminated()) break;
      // Synchronous: no new announcement is raised before the main thread
      // has finished with this one, so chunks are handled one at a time and
      // in the order they arrived. An exception thrown on the main thread
      // comes back here and ends the loop.
      Synchronize([this] { Announce(); });
    }
  } catch (const EComPort& error) {
    lost = backend_.IsDeviceLostError(error.ErrorCode());
  } catch (...) {
    // Any other failure ends the watcher silently; the user learns of it
    // only by the chunks that stop coming.
  }
  device_.FinishWatching();
  if (!lost) return;
  try {
    Synchronize(on_lost_);
  } catch (...) {
    // Nothing is left to tell: the component has let go of the device
    // before it raised its event, so a failing handler changes nothing.
  }
}

void Watcher::Announce() {
  const int32_t queued = device_.InputCount();
  if (queued <= seen_) return;
  const int32_t count = std::min(queued, kInputQueueSize);
  taken_ = 0;
  announcing_ = true;
  try {
    on_received_(count);
  } catch (...) {
    announcing_ = false;
    throw;
  }
  announcing_ = false;
  // A handler that took nothing has seen all that is there, as far as it
  // cares: waiting for the next arrival keeps it from being told the same
  // bytes over and over. One that took some is told the rest at once.
  seen_ = taken_ > 0 ? std::max(count - taken_, 0) : queued;
}

}  // namespace serial
