#include "tests/wayland/program_window.h"

#include <chrono>

#include "tests/wayland/client_kit.h"
#include "tools/demo/port_watch.h"

namespace wayland_test {

void OpenPortByKeyboard(DesktopKeyboard& user, const std::string& pause_ms) {
  user.Tab(2);  // pause
  user.Type(pause_ms);
  user.Tab(3);  // "убрать CRLF", ports, "Открыть"
  user.Return();
}

void ClosePortByKeyboard(DesktopKeyboard& user) {
  user.Tab(2);
  user.Return();
}

bool WaitForPort(demo::ChildProcess& program, const std::string& device, bool held) {
  return WaitUntil([&] { return demo::ProcessHasOpen(program.Pid(), device) == held; },
                   std::chrono::seconds(10));
}

}  // namespace wayland_test
