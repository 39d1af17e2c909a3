#include "keyboard/x11/key_table.h"

#include <X11/keysym.h>

#include <algorithm>
#include <map>

#include "keyboard/x11/byte_keysyms.h"

namespace keyboard::x11 {
namespace {

constexpr uint16_t kNoKey = 0xFFFF;

// Virtual keys whose Windows code the portable routines rely on (Shift, Caps
// Lock) or that a reader of a key trace expects (letters, digits, the control
// keys), with the keysyms that the key carries unshifted, best first.
struct FixedKey {
  uint8_t virtual_key;
  unsigned long keysyms[2];
};

std::vector<FixedKey> FixedKeys() {
  std::vector<FixedKey> keys = {
      {0x08, {XK_BackSpace, 0}}, {0x09, {XK_Tab, 0}},
      {0x0D, {XK_Return, 0}},    {0x10, {XK_Shift_L, XK_Shift_R}},
      {0x14, {XK_Caps_Lock, 0}}, {0x1B, {XK_Escape, 0}},
      {0x20, {XK_space, 0}},
  };
  for (unsigned i = 0; i < 10; ++i) keys.push_back({uint8_t(0x30 + i), {XK_0 + i, 0}});
  for (unsigned i = 0; i < 26; ++i) {
    keys.push_back({uint8_t(0x41 + i), {XK_a + i, XK_A + i}});
  }
  return keys;
}

// The control characters that Windows maps to keys of their own; LF is
// Ctrl+Return there.
struct ControlKey {
  uint8_t byte;
  unsigned long keysym;
  uint8_t shift_state;
};
constexpr ControlKey kControlKeys[] = {
    {'\b', XK_BackSpace, kStatePlain}, {'\t', XK_Tab, kStatePlain},
    {'\r', XK_Return, kStatePlain},    {'\n', XK_Return, kStateCtrl},
    {'\x1b', XK_Escape, kStatePlain},
};

// Lower shift states first (Windows' VkKeyScan also prefers the plainest
// way), then lower keycodes, so that the choice does not depend on order.
bool Better(const KeyLevel& a, const KeyLevel& b) {
  return a.shift_state != b.shift_state ? a.shift_state < b.shift_state : a.keycode < b.keycode;
}

}  // namespace

KeyTable::KeyTable() {
  mappings_.fill(kNoKey);
}

KeyTable::KeyTable(const std::vector<KeyLevel>& levels) : KeyTable() {
  std::map<unsigned long, KeyLevel> best;  // by keysym
  for (const KeyLevel& level : levels) {
    if (level.keysym == 0 || level.keycode == 0 || level.keycode > 255) continue;
    auto [it, inserted] = best.try_emplace(level.keysym, level);
    if (!inserted && Better(level, it->second)) it->second = level;
  }

  // Which key each byte needs, before any key has a virtual key.
  struct Choice {
    unsigned keycode = 0;
    uint8_t shift_state = 0;
  };
  std::array<Choice, 256> choices{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const KeyLevel* chosen = nullptr;
    for (const unsigned long keysym : ByteKeysyms(uint8_t(byte))) {
      const auto it = best.find(keysym);
      if (keysym != 0 && it != best.end() && (!chosen || Better(it->second, *chosen))) {
        chosen = &it->second;
      }
    }
    if (chosen) choices[byte] = {chosen->keycode, chosen->shift_state};
  }
  for (const ControlKey& control : kControlKeys) {
    const auto it = best.find(control.keysym);
    if (it != best.end() && it->second.shift_state == kStatePlain) {
      choices[control.byte] = {it->second.keycode, control.shift_state};
    }
  }

  // Fixed virtual keys first, then a free code for every other key in use.
  std::array<uint8_t, 256> virtual_keys{};  // by keycode; 0 = none yet
  std::array<bool, 256> code_reserved{};
  code_reserved[0] = code_reserved[0xFF] = true;  // 0xFF means "no key"
  for (const FixedKey& fixed : FixedKeys()) {
    code_reserved[fixed.virtual_key] = true;
    for (const unsigned long keysym : fixed.keysyms) {
      const auto it = best.find(keysym);
      if (keysym == 0 || it == best.end() || it->second.shift_state != kStatePlain) continue;
      if (virtual_keys[it->second.keycode] != 0) continue;
      virtual_keys[it->second.keycode] = fixed.virtual_key;
      keycodes_[fixed.virtual_key] = uint8_t(it->second.keycode);
      break;
    }
  }
  unsigned next_code = 1;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned keycode = choices[byte].keycode;
    if (keycode == 0) continue;
    if (virtual_keys[keycode] == 0) {
      while (next_code < 256 && code_reserved[next_code]) ++next_code;
      if (next_code == 256) continue;  // more keys than codes: the byte stays unmapped
      code_reserved[next_code] = true;
      virtual_keys[keycode] = uint8_t(next_code);
      keycodes_[next_code] = uint8_t(keycode);
    }
    mappings_[byte] = uint16_t(choices[byte].shift_state << 8 | virtual_keys[keycode]);
  }
}

std::optional<unsigned> KeyTable::Keycode(uint8_t virtual_key) const {
  if (keycodes_[virtual_key] == 0) return std::nullopt;
  return keycodes_[virtual_key];
}

}  // namespace keyboard::x11
