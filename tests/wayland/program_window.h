// Driving the program's window as a user does, by keyboard only, on any
// desktop: the keys a user's keyboard has, the keys that open and close the
// port, and waiting until the program holds the port or has let it go.
#pragma once

#include <string>

#include "tools/demo/child_process.h"

namespace wayland_test {

// The keys the tests press, whichever way the desktop takes them (a
// virtual keyboard, the portal, mutter's own remote-desktop API).
class DesktopKeyboard {
 public:
  virtual ~DesktopKeyboard() = default;
  virtual void Tab(int times = 1) = 0;
  virtual void Return() = 0;
  // Text the desktop's layout has; ASCII works everywhere.
  virtual void Type(const std::string& text) = 0;
};

// From the prefix field, where the focus starts: sets the pause (its text
// selected) and presses "Открыть". The Tab order is ports, "Закрыть",
// "Открыть", prefix, postfix, pause, "убрать CRLF"; disabled controls are
// skipped. Buttons are pressed with Return: on sway GTK's buttons ignore
// Space.
void OpenPortByKeyboard(DesktopKeyboard& user, const std::string& pause_ms);

// From "Открыть", disabled while the port is open: Tab goes to the port
// list and on to "Закрыть", which it presses.
void ClosePortByKeyboard(DesktopKeyboard& user);

// Waits until `program` holds `device` open (`held`) or has it closed;
// false after 10 s.
bool WaitForPort(demo::ChildProcess& program, const std::string& device, bool held);

}  // namespace wayland_test
