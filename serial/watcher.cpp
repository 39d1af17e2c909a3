#include "serial/watcher.h"

#include <utility>

namespace serial {

Watcher::Watcher(Device& device, std::function<void()> on_received)
    : device_(device), on_received_(std::move(on_received)) {
  Start();
}

Watcher::~Watcher() {
  // The component stops and waits for us before it lets go of the device;
  // this is only the backstop that keeps a thread from outliving `device_`.
  device_.Stop();
  WaitFor();
}

void Watcher::Execute() {
  try {
    while (device_.WaitForEvents() == Wake::kReceived) {
      // Synchronous: no new report is raised before the main thread has
      // finished with this one, so chunks are handled one at a time and in
      // the order they arrived. An exception thrown on the main thread
      // comes back here and ends the loop.
      Synchronize(on_received_);
    }
  } catch (...) {
    // A failure to count or read ends the watcher silently; the user learns
    // of it only by the chunks that stop coming.
  }
  device_.FinishWatching();
}

}  // namespace serial
