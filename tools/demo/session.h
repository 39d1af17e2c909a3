// The program running on a private X server with a folder of
// pseudo-terminals as its COM ports, for the end-to-end tests and the demo.
// Everything it starts ends with it: the program first, then the ports,
// then the server.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/serial/pty_folder.h"
#include "tests/support/xvfb_server.h"
#include "tools/demo/child_process.h"
#include "tools/demo/folder_link.h"
#include "tools/demo/port_watch.h"
#include "tools/demo/remote_display.h"

namespace demo {

inline constexpr char kCaption[] = "Режим клавиатуры COM сканера";

// Where the controls the demo uses sit in the window's client area (their
// designed places; the GTK tests check that they are kept): the middle of
// each.
struct Point {
  int x, y;
};
inline constexpr Point kPrefixField{84 + 40, 50 + 15};
inline constexpr Point kPostfixField{252 + 40, 50 + 15};
inline constexpr Point kOpenButton{441 + 51, 2 + 19};
inline constexpr Point kCloseButton{544 + 47, 2 + 19};

struct SessionSettings {
  std::string program;      // built for `port_folder`
  std::string port_folder;  // the folder the program was built to look in
  std::string log;          // the program's stdout and stderr go here
  std::vector<std::string> xvfb_arguments;
  std::string screen = "1280x1024x24";  // Xvfb's WIDTHxHEIGHTxDEPTH
  // Added to the program's environment (ProgramEnvironment), same form.
  std::vector<std::string> environment = {};
};

class Session {
 public:
  // Starts the server, makes COM1 (ttyACM0) and starts the program.
  explicit Session(const SessionSettings& settings);

  // The main window, once it is shown; throws when it does not come.
  WindowId MainWindow();
  // Waits until the port scan that the program starts has opened COM1 and
  // let it be for 1.5 s: it is over, and the 600 ms poll that fills the port
  // list and enables "Открыть" has run. Throws when that does not happen.
  void WaitForPortScan();
  // Gives the main window the focus, types the prefix and postfix into their
  // fields, clicks "Открыть" and waits until the program holds COM1.
  void OpenWithPrefixAndPostfix(const std::string& prefix, const std::string& postfix);

  const std::string& DisplayName() const { return server_.DisplayName(); }
  // COM1's device as the program sees it, and the far end of its line.
  const std::string& Com1Device() const { return com1_device_; }
  serial_test::FakeLine& Com1Line() { return ports_["ttyACM0"]; }
  // The folder that holds the ports' links (the program sees it through its
  // own port folder), for pulling a device out and plugging one back.
  const std::string& PortFolder() const { return ports_.path(); }
  ChildProcess& Program() { return program_; }
  RemoteDisplay& Screen() { return screen_; }

 private:
  test_support::XvfbServer server_;
  serial_test::PtyFolder ports_;
  FolderLink link_;
  std::string com1_device_;
  DeviceActivity com1_activity_;
  ChildProcess program_;
  RemoteDisplay screen_;
  WindowId main_window_ = 0;
};

// The environment the program gets: the private server, X11 only, no
// desktop session (no accessibility bus, settings kept in memory).
std::vector<std::string> ProgramEnvironment(const std::string& display_name);

}  // namespace demo
