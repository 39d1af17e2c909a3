// The virtual keyboard's keymap, of the program's own making: every
// character it types sits on a key of its own, so that it arrives as itself
// whatever layout the user has chosen for the real keyboards.
//
// Characters go only on keys of the main typing block. Some clients
// (Chromium) read a key by its physical meaning as well as by the keymap: a
// character on the keycode of Escape, Backspace, Tab, Ctrl, Alt or an F-key
// is dropped, deletes text, moves the focus or reloads the page. Those keys
// keep their own meaning here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "keyboard/evdev_keys.h"

namespace keyboard::wayland {

// The keys that carry characters, each with a plain and a shifted level.
inline constexpr std::array<uint32_t, 48> kCharacterCodes = {
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  // 1 .. =
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,  // q .. ]
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,  // a .. `
    43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 57,  // \ .. / and space
};

// The name of the keymap's sections. A compositor passes a keymap on to its
// clients rewritten, with the names kept: a keymap it announces that bears
// this name is ours.
inline constexpr char kKeymapName[] = "comwedge";

struct KeyPlace {
  size_t key;  // index into kCharacterCodes
  bool shifted;
};

class OwnKeymap {
 public:
  // Starts with printable ASCII where a US keyboard has it, so that the
  // usual scans need no change of keymap at all.
  OwnKeymap();

  // Where the character sits; counts as a use of that place.
  std::optional<KeyPlace> Find(char32_t character);
  // Puts a character that has no place yet on the place used longest ago.
  // The keymap text changes: it must reach the compositor before the key.
  KeyPlace Add(char32_t character);
  // The keymap in XKB's text format (XKB_KEYMAP_FORMAT_TEXT_V1).
  std::string Text() const;

 private:
  struct Binding {
    char32_t character = 0;  // 0: none
    uint64_t last_use = 0;
  };
  std::array<std::array<Binding, 2>, kCharacterCodes.size()> bindings_{};
  uint64_t uses_ = 0;
};

}  // namespace keyboard::wayland
