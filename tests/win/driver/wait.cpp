/*
 * Polls a condition while dispatching the calling thread's messages, until it holds or time runs
 * out.
 */
#include "wait.h"

#include <windows.h>

namespace driver {

namespace {
void DispatchWaiting() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}
}  // namespace

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Messages go first so that done() sees their effects; even a zero limit tests it once.
    DispatchWaiting();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Sleeps up to 20 ms, less if a message arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void Pump(std::chrono::milliseconds span) {
  WaitFor([] { return false; }, span);
}

}  // namespace driver
