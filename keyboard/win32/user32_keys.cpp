// The key services on Windows: user32's own, passed through unchanged.
#include <windows.h>

#include "keyboard/keyboard.h"

namespace keyboard {
namespace {

class User32Keys final : public KeyService {
 public:
  int16_t GetKeyState(uint8_t virtual_key) override { return ::GetKeyState(virtual_key); }
  int16_t VkKeyScanA(char character) override { return ::VkKeyScanA(character); }
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override {
    ::keybd_event(virtual_key, scan_code, flags, extra_info);
  }
};

}  // namespace

KeyService& PlatformKeyService() {
  static User32Keys keys;
  return keys;
}

}  // namespace keyboard
