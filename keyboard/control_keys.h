// The control characters that have keys of their own on every layout, as
// Windows' layouts map them: CR, Tab, Backspace and Escape their keys, LF
// Ctrl+Return. Every key service answers VkKeyScanEx for them from this
// table, and supplies only the key each virtual key is on its desktop. The
// typing routines press such a key with Shift if the answer asks for it,
// never with Ctrl or Alt: LF is typed as a plain Return.
#pragma once

#include <cstdint>

#include "keyboard/key_mapping.h"
#include "keyboard/keyboard.h"

namespace keyboard {

struct ControlKey {
  char32_t character;
  uint8_t virtual_key;
  uint8_t shift_state;
};

inline constexpr ControlKey kControlKeys[] = {
    {U'\r', kVkReturn, 0}, {U'\n', kVkReturn, kCtrlBit}, {U'\t', kVkTab, 0},
    {U'\b', kVkBack, 0},   {U'\x1b', kVkEscape, 0},
};

constexpr bool HasControlKey(char32_t character) {
  for (const ControlKey& key : kControlKeys) {
    if (key.character == character) return true;
  }
  return false;
}

// VkKeyScanEx's answer for a control character with a key of its own;
// kNoKey for any other character.
constexpr uint16_t ControlKeyMapping(char32_t character) {
  for (const ControlKey& key : kControlKeys) {
    if (key.character == character) return EncodeKeyMapping(key.virtual_key, key.shift_state);
  }
  return kNoKey;
}

}  // namespace keyboard
