// A top-level window that takes the window manager's ping (_NET_WM_PING), as
// GTK and Chromium windows do, and answers each ping on a thread of its own:
// lets a test act at the moment a key service waits for the focused window.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/unique_fd.h"
#include "tests/support/x_connection.h"

namespace keyboard_test {

class PingedWindow {
 public:
  // Maps the window on a connection of its own. `inside` (0 for none), a
  // window of another client, is moved into it and goes back to the root
  // window when this one closes. `before_answer` runs before each answer.
  PingedWindow(const std::string& display_name, unsigned long inside,
               std::function<void()> before_answer);
  ~PingedWindow();
  PingedWindow(const PingedWindow&) = delete;
  PingedWindow& operator=(const PingedWindow&) = delete;

  unsigned long Window() const { return window_; }
  // The pings answered so far.
  std::size_t Answered() const;

 private:
  void Run();

  test_support::XConnection display_;  // used by the thread only, once it runs
  unsigned long window_ = 0;
  unsigned long wm_protocols_ = 0;  // atoms
  unsigned long net_wm_ping_ = 0;
  std::function<void()> before_answer_;
  test_support::UniqueFd stop_read_;
  test_support::UniqueFd stop_write_;
  mutable std::mutex mutex_;
  std::size_t answered_ = 0;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace keyboard_test
