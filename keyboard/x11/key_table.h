// The character and key tables of one keyboard layout (one group), in the
// Windows virtual-key code space: what VkKeyScanExW answers for each
// character and which X keycode each virtual key means. Built from plain
// data so that it can be checked without an X server.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "keyboard/key_mapping.h"

namespace keyboard::x11 {

// The shift states an X layout's levels stand for (see key_mapping.h).
inline constexpr uint8_t kStatePlain = 0;
inline constexpr uint8_t kStateShift = kShiftBit;
inline constexpr uint8_t kStateCtrl = kCtrlBit;
inline constexpr uint8_t kStateAltGr = kAltGrBits;
inline constexpr uint8_t kStateShiftAltGr = kShiftBit | kAltGrBits;

// What one key produces in one shift state.
struct KeyLevel {
  unsigned keycode = 0;  // 8..255
  uint8_t shift_state = kStatePlain;
  unsigned long keysym = 0;
};

// The character a keysym types: its code point, or 0 for keysyms that type
// no character of their own (modifiers, function keys, dead keys) and for
// the keypad, whose keys programs may read as something else.
char32_t KeysymCharacter(unsigned long keysym);
// The keysym that stands for a character on a key bound to it alone.
unsigned long CharacterKeysym(char32_t character);

class KeyTable {
 public:
  // An empty table: every character unmapped, no keys.
  KeyTable();
  // `levels` lists what every key of the layout produces in the shift states
  // that can be typed (plain, Shift, AltGr, Shift+AltGr), in any order.
  explicit KeyTable(const std::vector<KeyLevel>& levels);

  // VkKeyScanExW: low byte the virtual key, high byte the shift state; -1
  // (0xFFFF) when the layout cannot produce the character. CR, LF
  // (Ctrl+Return), Tab, Backspace and Escape map as on Windows.
  int16_t Map(char32_t character) const;
  // The keycode that a virtual key stands for, if any. VK_RMENU stands for
  // the key that holds level three (ISO_Level3_Shift or Mode_switch).
  std::optional<unsigned> Keycode(uint8_t virtual_key) const;

 private:
  std::array<uint16_t, 128> ascii_{};  // the common case, without hashing
  std::unordered_map<char32_t, uint16_t> others_;
  std::array<uint8_t, 256> keycodes_{};  // by virtual key; 0 = none
};

}  // namespace keyboard::x11
