// The keyboard of a user at a Wayland desktop, for driving the program's
// window: a virtual keyboard of its own, kept for the whole test (a keyboard
// made for each key loses keys: wtype lost the first or the last key of a
// run now and then), typing through the program's own typing routines.
#pragma once

#include <memory>
#include <string>

#include "tests/wayland/program_window.h"

namespace keyboard {
class KeyServiceOwner;
namespace wayland {
class VirtualKeyboardKeys;
}
}  // namespace keyboard

namespace wayland_test {

class UserKeyboard final : public DesktopKeyboard {
 public:
  // Connects to the compositor that WAYLAND_DISPLAY names in this process's
  // environment. Throws when it offers no virtual keyboard.
  UserKeyboard();
  ~UserKeyboard() override;

  void Tab(int times = 1) override;
  void ShiftTab();
  void Return() override;
  // Any text: the keyboard carries its own keymap.
  void Type(const std::string& utf8) override;

 private:
  std::unique_ptr<keyboard::wayland::VirtualKeyboardKeys> keys_;
  std::unique_ptr<keyboard::KeyServiceOwner> owner_;  // puts keys_ in use
};

}  // namespace wayland_test
