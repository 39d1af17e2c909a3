// A private X server for tests and benchmarks: Xvfb on a free display,
// stopped when the object goes. Needs the Xvfb program (package xvfb).
//
//   test_support::XvfbServer server;          // waits until it accepts clients
//   setenv("DISPLAY", server.DisplayName().c_str(), 1);
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

class XvfbServer {
 public:
  // Starts `Xvfb -displayfd <fd> -nolisten tcp -noreset -screen 0 <screen>`
  // followed by `extra_arguments` (e.g. {"-extension", "XTEST"} to leave an
  // extension out), and waits (10 s at most) until it reports its display,
  // which it does once it accepts connections. Throws std::runtime_error
  // when it fails. `screen` is WIDTHxHEIGHTxDEPTH; the program's window
  // (641 wide at x 488) keeps its designed place only where the screen is
  // wider than 1128 pixels.
  explicit XvfbServer(const std::vector<std::string>& extra_arguments = {},
                      const std::string& screen = "1024x768x24");
  // Terminates the server and waits for it to end.
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":<number>", for DISPLAY or XOpenDisplay.
  const std::string& DisplayName() const { return display_name_; }

 private:
  pid_t pid_ = -1;
  std::string display_name_;
};

}  // namespace test_support
