/*
 * Plays the user's keys through the program's typing routines on a virtual keyboard connection.
 * The owner made in the constructor puts that connection in use, so it must exist before any key
 * is sent, and each key or text is followed by a pause.
 */
#include "tests/wayland/user_keyboard.h"

#include <stdexcept>
#include <thread>

#include "keyboard/key_service_owner.h"
#include "keyboard/keyboard.h"
#include "keyboard/wayland/virtual_keyboard_keys.h"

namespace {

// A person's pace: GTK moves the focus and redraws between two keys.
void Pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

}  // namespace

namespace wayland_test {

UserKeyboard::UserKeyboard() : keys_(keyboard::wayland::VirtualKeyboardKeys::Connect()) {
  if (!keys_) throw std::runtime_error("the compositor offers no virtual keyboard");
  owner_ = std::make_unique<keyboard::KeyServiceOwner>(*keys_);
}

// Defined here, where the types the unique_ptrs delete are complete.
UserKeyboard::~UserKeyboard() = default;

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
  // Sends the keys out before the pause begins.
  keys_->Flush();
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
