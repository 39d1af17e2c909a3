#include "serial/watcher.h"

#include <utility>

#include "serial/cport.h"

namespace serial {

Watcher::Watcher(Device& device, std::function<void()> on_received, std::function<void()> on_lost)
    : device_(device), on_received_(std::move(on_received)), on_lost_(std::move(on_lost)) {
  Start();
}

Watcher::~Watcher() {
  // The component stops and waits for us before it lets go of the device;
  // this is only the backstop that keeps a thread from outliving `device_`.
  device_.Stop();
  WaitFor();
}

void Watcher::Execute() {
  bool lost = false;
  try {
    for (;;) {
      const Wake wake = device_.WaitForEvents();
      if (wake == Wake::kStopped) break;
      if (wake == Wake::kLost) {
        lost = true;
        break;
      }
      // Synchronous: no new report is raised before the main thread has
      // finished with this one, so chunks are handled one at a time and in
      // the order they arrived. An exception thrown on the main thread
      // comes back here and ends the loop.
      try {
        Synchronize(on_received_);
      } catch (const EComPort& error) {
        lost = IsDeviceLostError(error.ErrorCode());
        break;
      }
    }
  } catch (...) {
    // Any other failure to count or read ends the watcher silently; the
    // user learns of it only by the chunks that stop coming.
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

}  // namespace serial
