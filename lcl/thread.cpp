/*
 * Runs Execute on a std::thread and publishes its end in finished_, the condition WaitFor hands to
 * Application before it joins.
 */
#include "lcl/thread.h"

#include "lcl/application.h"

TThread::~TThread() {
  if (thread_.joinable()) thread_.join();
}

void TThread::Start() {
  thread_ = std::thread([this] {
    try {
      Execute();
    } catch (...) {
      // An exception that leaves Execute ends the thread and nothing else.
    }
    // Raised before the wake, so that a woken waiter already finds Finished() true.
    finished_.store(true, std::memory_order_release);
    if (Application != nullptr) Application->WakeWaiters();
  });
}

void TThread::WaitFor() {
  if (Application != nullptr) {
    Application->WaitServing([this] { return Finished(); });
  }
  if (thread_.joinable()) thread_.join();
}

void TThread::Synchronize(const std::function<void()>& method) {
  Application->Synchronize(method);
}
