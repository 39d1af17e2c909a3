#include "bench/wedge/wedge_under_test.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {
namespace {

// The middle of the pause field in the window's client area (its designed
// place, as tools/demo/session.h has the others).
constexpr demo::Point kPauseField{395 + 40, 50 + 15};

// Empties the focused text field from the keyboard: End, then enough
// BackSpaces for the longest pause text.
void ClearFocusedField(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) throw std::runtime_error("cannot connect to " + display_name);
  auto tap = [&](KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
  };
  tap(XK_End);
  for (int i = 0; i < 12; ++i) tap(XK_BackSpace);
  XSync(display, False);
  XCloseDisplay(display);
}

}  // namespace

WedgeUnderTest::WedgeUnderTest(const std::string& program, const std::string& port_folder,
                               const std::string& log, const std::string& pause_ms)
    : session_({.program = program, .port_folder = port_folder, .log = log, .xvfb_arguments = {}}) {
  const demo::WindowId window = session_.MainWindow();
  session_.WaitForPortScan();
  session_.Screen().Focus(window);
  session_.Screen().Click(window, kPauseField.x, kPauseField.y);
  ClearFocusedField(session_.DisplayName());
  session_.Screen().Type(pause_ms);
  session_.OpenWithPrefixAndPostfix("", "");
}

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold
  // spaces: state is field 3, utime 14, stime 15.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int number = 3; fields >> field; ++number) {
    if (number == 14) utime = std::stoull(field);
    if (number == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ResidentKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace bench
