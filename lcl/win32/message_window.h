// A hidden message-only window of the main thread. It carries the ticks of
// every timer and the wake-ups that other threads post when a hand-off waits.
// Modal loops (message boxes) dispatch to it too, so both go on while a box
// is shown.
#pragma once

#include "lcl/win32/windows_api.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>

#include "lcl/widgetset.h"
#include "lcl/win32/owned_window.h"

namespace lcl::win32 {

class MessageWindow : private MessageTarget {
 public:
  explicit MessageWindow(std::function<void()> on_wake);
  ~MessageWindow();

  // Any thread: has `on_wake` run on the main thread soon.
  void Wake();

  std::unique_ptr<TimerPeer> CreateTimer(std::function<void()> on_tick);

 private:
  friend class WindowTimer;
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

  std::function<void()> on_wake_;
  OwnedWindow window_;
  // Read by Wake on other threads; cleared before the window goes.
  std::atomic<HWND> wake_target_;
  std::map<UINT_PTR, std::function<void()>> ticks_;
  UINT_PTR next_timer_id_ = 1;
};

}  // namespace lcl::win32
