// What every component test needs: the application object on the test's
// main thread (the hand-offs of the watcher land there), and ways to serve
// hand-offs while waiting.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lcl/application.h"
#include "lcl/headless/headless.h"
#include "serial/cport.h"

namespace serial_test {

using namespace std::chrono_literals;

class SerialTest : public ::testing::Test {
 protected:
  // Serves hand-offs until `done` holds; false after `timeout`.
  static bool ServeUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = 5s) {
    return lcl::headless::Current().WaitUntil(done, timeout);
  }
  // Serves hand-offs for a while; for checking that nothing (more) comes.
  static void ServeFor(std::chrono::milliseconds time) {
    lcl::headless::Current().WaitUntil([] { return false; }, time);
  }

  TApplication app_{lcl::CreateWidgetset()};
};

// Records what OnRxChar is raised with and reads each chunk it announces.
struct Reception {
  struct Call {
    int32_t count;
    std::string bytes;  // what ReadStr gave for it
  };
  std::vector<Call> calls;
  std::string received;          // all bytes read, in order
  bool inside = false;           // a call is running now
  bool overlapped = false;       // a call began while another ran
  bool off_main_thread = false;  // a call ran on another thread
  bool read = true;              // read the announced bytes, or leave them

  // Binds this recorder to `port`.
  void Bind(TComPort& port) {
    port.OnRxChar = [this, &port](TObject* sender, int32_t count) {
      if (inside) overlapped = true;
      if (!Application->IsMainThread()) off_main_thread = true;
      EXPECT_EQ(sender, &port);
      inside = true;
      Call call{count, {}};
      if (read) {
        port.ReadStr(call.bytes, count);
        received += call.bytes;
      }
      calls.push_back(call);
      inside = false;
    };
  }
};

}  // namespace serial_test
