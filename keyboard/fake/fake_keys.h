// A recording stand-in for the platform's key services, for tests: it injects
// nothing, remembers every key event in call order, and answers the mapping
// and Caps Lock questions from values the test controls.
//
// Link keyboard_fake instead of a platform backend; PlatformKeyService() then
// returns Keys(). Typical use:
//
//   keyboard::fake::Keys().Clear();
//   SendKeys("PRE12345\r");
//   EXPECT_EQ(keyboard::fake::Keys().TypedText(), "PRE12345\r");
//
// Note that LF maps to Ctrl+Return like on Windows and SendKeys does not
// press Ctrl, so a typed "\r\n" reads back as "\r\r".
//
// The fake is safe to use from several threads (one lock around its state).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "keyboard/keyboard.h"

namespace keyboard::fake {

// One call of KeybdEvent.
struct KeyEvent {
  uint8_t virtual_key = 0;
  uint8_t scan_code = 0;
  uint32_t flags = 0;  // 0 press, kKeyEventKeyUp release
  uintptr_t extra_info = 0;

  bool operator==(const KeyEvent&) const = default;
};

// As "down 0x41", "up 0x10 scan 0x1E": readable test failures.
std::ostream& operator<<(std::ostream& out, const KeyEvent& event);

// Shorthands for building expected event lists.
inline KeyEvent Down(uint8_t virtual_key) {
  return {virtual_key, 0, 0, 0};
}
inline KeyEvent Up(uint8_t virtual_key) {
  return {virtual_key, 0, kKeyEventKeyUp, 0};
}

class FakeKeys final : public KeyService {
 public:
  FakeKeys();

  // KeyService. GetKeyState(VK_CAPITAL) has bit 0 set while the Caps Lock
  // toggle is on; a press of VK_CAPITAL flips the toggle, as a keyboard does.
  // VkKeyScanA answers from the mapping table and remembers the byte asked.
  int16_t GetKeyState(uint8_t virtual_key) override;
  int16_t VkKeyScanEx(char32_t character) override;
  std::vector<uint8_t> AltGrKeys() override { return {}; }
  void TypeCharacter(char32_t /*character*/) override {}
  char32_t ByteToCharacter(uint8_t byte) override { return byte; }
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override;

  // Every event so far, in call order.
  std::vector<KeyEvent> Events() const;
  // Every byte given to VkKeyScanA so far, in call order.
  std::string Lookups() const;
  // Records a Flush as the number of events recorded by then.
  void Flush() override;
  // One entry per Flush so far: how many events had been recorded then.
  std::vector<size_t> FlushPoints() const;

  // The bytes that the recorded presses type under the default layout:
  // a press of a key (other than Shift and Caps Lock) adds its character,
  // shifted while VK_SHIFT is held down. Caps Lock taps are ignored. Throws
  // std::logic_error for a press of a key that types nothing there.
  std::string TypedText() const;

  void SetCapsLock(bool on);
  bool CapsLock() const;

  // Makes VkKeyScanA(byte) answer `mapping` until the next Clear().
  void SetMapping(char byte, uint16_t mapping);

  // Back to the start: no events, no lookups, Caps Lock off, default layout.
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<KeyEvent> events_;
  std::string lookups_;
  std::vector<size_t> flush_points_;
  std::array<uint16_t, 256> mapping_{};
  bool caps_lock_ = false;
};

// The one instance that PlatformKeyService() hands out in a test program.
FakeKeys& Keys();

}  // namespace keyboard::fake
