// Driving the program's window as a user does, by keyboard only, on any
// desktop: the keys a user's keyboard has, and the keys that open and close
// the port.
#pragma once

#include <string>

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

}  // namespace wayland_test
