#include "keyboard/x11/key_table.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <map>

#include "keyboard/control_keys.h"
#include "keyboard/key_mapping.h"
#include "keyboard/keyboard.h"

namespace keyboard::x11 {
namespace {

// Virtual keys whose Windows code the portable routines rely on (Shift, Caps
// Lock, right Alt for AltGr) or that a reader of a key trace expects
// (letters, digits, the control keys), with the keysyms that the key carries
// unshifted, best first.
struct FixedKey {
  uint8_t virtual_key;
  unsigned long keysyms[2];
};

std::vector<FixedKey> FixedKeys() {
  std::vector<FixedKey> keys = {
      {kVkBack, {XK_BackSpace, 0}},
      {kVkTab, {XK_Tab, 0}},
      {kVkReturn, {XK_Return, 0}},
      {kVkShift, {XK_Shift_L, XK_Shift_R}},
      {kVkCapital, {XK_Caps_Lock, 0}},
      {kVkEscape, {XK_Escape, 0}},
      {0x20, {XK_space, 0}},
      {kVkRMenu, {XK_ISO_Level3_Shift, XK_Mode_switch}},
      // Never pressed here; kept free so that a trace never shows them.
      {kVkControl, {0, 0}},
      {kVkMenu, {0, 0}},
  };
  for (unsigned i = 0; i < 10; ++i) keys.push_back({uint8_t(0x30 + i), {XK_0 + i, 0}});
  for (unsigned i = 0; i < 26; ++i) {
    keys.push_back({uint8_t(0x41 + i), {XK_a + i, XK_A + i}});
  }
  return keys;
}

// The keysym of a fixed virtual key's key: where the control characters'
// keys (control_keys.h) are.
unsigned long FixedKeysym(uint8_t virtual_key) {
  for (const FixedKey& fixed : FixedKeys()) {
    if (fixed.virtual_key == virtual_key) return fixed.keysyms[0];
  }
  return 0;
}

// Lower shift states first (Windows' VkKeyScan also prefers the plainest
// way), then lower keycodes, so that the choice does not depend on order.
bool Better(const KeyLevel& a, const KeyLevel& b) {
  return a.shift_state != b.shift_state ? a.shift_state < b.shift_state : a.keycode < b.keycode;
}

bool IsKeypad(unsigned long keysym) {
  return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

}  // namespace

char32_t KeysymCharacter(unsigned long keysym) {
  if (IsKeypad(keysym)) return 0;
  const char32_t character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
  // Return, Tab, Delete... are keys, not characters.
  if (IsControlCharacter(character)) return 0;
  return character;
}

unsigned long CharacterKeysym(char32_t character) {
  // Latin-1 keysyms equal the code point; every other character has a
  // Unicode keysym, which clients read without a table.
  if ((character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF)) {
    return character;
  }
  return 0x1000000 + character;
}

KeyTable::KeyTable() {
  ascii_.fill(kNoKey);
}

KeyTable::KeyTable(const std::vector<KeyLevel>& levels) : KeyTable() {
  std::map<unsigned long, KeyLevel> by_keysym;  // the best level for each keysym
  std::map<char32_t, KeyLevel> by_character;    // the best level for each character
  for (const KeyLevel& level : levels) {
    if (level.keysym == 0 || level.keycode == 0 || level.keycode > 255) continue;
    auto [it, inserted] = by_keysym.try_emplace(level.keysym, level);
    if (!inserted && Better(level, it->second)) it->second = level;
    const char32_t character = KeysymCharacter(level.keysym);
    if (character == 0) continue;
    auto [at, added] = by_character.try_emplace(character, level);
    if (!added && Better(level, at->second)) at->second = level;
  }
  for (const ControlKey& control : kControlKeys) {
    const unsigned long keysym = FixedKeysym(control.virtual_key);
    const auto it = by_keysym.find(keysym);
    if (it != by_keysym.end() && it->second.shift_state == kStatePlain) {
      by_character[control.character] = {it->second.keycode, control.shift_state, keysym};
    }
  }

  // Fixed virtual keys first, then a free code for every other key in use.
  std::array<uint8_t, 256> virtual_keys{};  // by keycode; 0 = none yet
  std::array<bool, 256> code_reserved{};
  code_reserved[0] = code_reserved[0xFF] = true;  // 0xFF means "no key"
  for (const FixedKey& fixed : FixedKeys()) {
    code_reserved[fixed.virtual_key] = true;
    for (const unsigned long keysym : fixed.keysyms) {
      const auto it = by_keysym.find(keysym);
      if (keysym == 0 || it == by_keysym.end() || it->second.shift_state != kStatePlain) continue;
      if (virtual_keys[it->second.keycode] != 0) continue;
      virtual_keys[it->second.keycode] = fixed.virtual_key;
      keycodes_[fixed.virtual_key] = uint8_t(it->second.keycode);
      break;
    }
  }
  unsigned next_code = 1;
  for (const auto& [character, level] : by_character) {
    if (virtual_keys[level.keycode] == 0) {
      while (next_code < 256 && code_reserved[next_code]) ++next_code;
      if (next_code == 256) continue;  // more keys than codes: the character stays unmapped
      code_reserved[next_code] = true;
      virtual_keys[level.keycode] = uint8_t(next_code);
      keycodes_[next_code] = uint8_t(level.keycode);
    }
    const uint16_t mapping = EncodeKeyMapping(virtual_keys[level.keycode], level.shift_state);
    if (character < ascii_.size()) {
      ascii_[character] = mapping;
    } else {
      others_[character] = mapping;
    }
  }
}

int16_t KeyTable::Map(char32_t character) const {
  if (character < ascii_.size()) return static_cast<int16_t>(ascii_[character]);
  const auto it = others_.find(character);
  return static_cast<int16_t>(it != others_.end() ? it->second : kNoKey);
}

std::optional<unsigned> KeyTable::Keycode(uint8_t virtual_key) const {
  if (keycodes_[virtual_key] == 0) return std::nullopt;
  return keycodes_[virtual_key];
}

}  // namespace keyboard::x11
