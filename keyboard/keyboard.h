// Keystroke synthesis: typing text into the focused window as key events,
// through a few keyboard services with user32's semantics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keyboard {

inline constexpr uint8_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10,
                         kVkControl = 0x11, kVkMenu = 0x12, kVkCapital = 0x14, kVkEscape = 0x1B,
                         kVkRMenu = 0xA5;
inline constexpr uint32_t kKeyEventKeyUp = 2;

class KeyService {
 public:
  virtual ~KeyService() = default;
  // Bit 0 of GetKeyState(VK_CAPITAL): Caps Lock toggled on.
  virtual int16_t GetKeyState(uint8_t virtual_key) = 0;
  // Called once at the start of every text: fixes the keyboard layout that
  // the text's mappings use (the target window's).
  virtual void BeginText() {}
  // Maps one character with that layout, in VkKeyScanExW's format: low byte
  // the virtual key, high byte the shift state (bit 0 Shift, bit 1 Ctrl,
  // bit 2 Alt; Ctrl+Alt together = AltGr); -1 when no key produces it.
  virtual int16_t VkKeyScanEx(char32_t character) = 0;
  // The keys that hold AltGr on that layout, pressed in this order and
  // released in reverse order; empty when AltGr cannot be held.
  virtual std::vector<uint8_t> AltGrKeys() = 0;
  // One key event (keybd_event's meaning).
  virtual void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                          uintptr_t extra_info) = 0;
  // Types one character as itself, with no key of the layout.
  virtual void TypeCharacter(char32_t character) = 0;
  // What one received port byte means; 0 when it means nothing.
  virtual char32_t ByteToCharacter(uint8_t byte) = 0;
  // Hands every event given so far on to the platform.
  virtual void Flush() {}
};

// The platform's services; defined by the backend linked into the program.
KeyService& PlatformKeyService();

}  // namespace keyboard

// One key-down event.
void PressKey(uint8_t virtual_key);
// One key-up event.
void ReleaseKey(uint8_t virtual_key);
// A key-down then a key-up event with the given scan code.
void TapKey(uint8_t virtual_key, uint8_t scan_code);
// Types received port bytes: each byte is one character, as the platform's
// byte encoding says.
void SendKeys(std::string text);
// Types edit-field text: UTF-8, one code point at a time.
void SendText(std::string utf8);
