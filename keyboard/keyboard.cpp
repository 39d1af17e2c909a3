#include "keyboard/keyboard.h"

using keyboard::PlatformKeyService;

void PressKey(uint8_t virtual_key) {
  PlatformKeyService().KeybdEvent(virtual_key, 0, 0, 0);
}

void ReleaseKey(uint8_t virtual_key) {
  PlatformKeyService().KeybdEvent(virtual_key, 0, keyboard::kKeyEventKeyUp, 0);
}

void TapKey(uint8_t virtual_key, uint8_t scan_code) {
  keyboard::KeyService& keys = PlatformKeyService();
  keys.KeybdEvent(virtual_key, scan_code, 0, 0);
  keys.KeybdEvent(virtual_key, scan_code, keyboard::kKeyEventKeyUp, 0);
}

void SendKeys(std::string text) {
  keyboard::KeyService& keys = PlatformKeyService();
  // Caps Lock would turn the mapping's lower-case keys into capitals, so it
  // is switched off for the text and switched on again afterwards.
  const bool caps_lock_on = (keys.GetKeyState(keyboard::kVkCapital) & 1) != 0;
  if (caps_lock_on) TapKey(keyboard::kVkCapital, 0);
  for (const char byte : text) {
    const auto mapping = static_cast<uint16_t>(keys.VkKeyScanA(byte));
    const uint8_t shift_state = mapping >> 8;
    const uint8_t virtual_key = mapping & 0xFF;
    if (shift_state == 0xFF || virtual_key == 0xFF) continue;  // no key types it
    const bool shifted = (shift_state & 1) != 0;               // Ctrl and Alt are not honoured
    if (shifted) PressKey(keyboard::kVkShift);
    TapKey(virtual_key, 0);
    if (shifted) ReleaseKey(keyboard::kVkShift);
  }
  if (caps_lock_on) TapKey(keyboard::kVkCapital, 0);
  keys.Flush();
}
