#include "tests/wayland/program_window.h"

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

}  // namespace wayland_test
