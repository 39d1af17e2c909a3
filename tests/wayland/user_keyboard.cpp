#include "tests/wayland/user_keyboard.h"

#include <stdexcept>
#include <thread>

#include "keyboard/keyboard.h"
#include "keyboard/wayland/virtual_keyboard_keys.h"

namespace {

std::unique_ptr<keyboard::wayland::VirtualKeyboardKeys> keys;

// A person's pace: GTK moves the focus and redraws between two keys.
void Pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

}  // namespace

namespace keyboard {

KeyService& PlatformKeyService() {
  if (!keys) throw std::runtime_error("no user keyboard");
  return *keys;
}

}  // namespace keyboard

namespace wayland_test {

UserKeyboard::UserKeyboard() {
  keys = keyboard::wayland::VirtualKeyboardKeys::Connect();
  if (!keys) throw std::runtime_error("the compositor offers no virtual keyboard");
}

UserKeyboard::~UserKeyboard() {
  keys.reset();
}

void UserKeyboard::Tab(int times) {
  for (int i = 0; i < times; ++i) {
    SendKeys("\t");
    Pause();
  }
}

void UserKeyboard::ShiftTab() {
  PressKey(keyboard::kVkShift);
  TapKey(keyboard::kVkTab, 0);
  ReleaseKey(keyboard::kVkShift);
  keyboard::PlatformKeyService().Flush();
  Pause();
}

void UserKeyboard::Return() {
  SendKeys("\r");
  Pause();
}

void UserKeyboard::Type(const std::string& utf8) {
  SendText(utf8);
  Pause();
}

}  // namespace wayland_test
