// The keyboard layouts (groups) of the keymap, as the X keyboard extension
// describes them.
#pragma once

#include <vector>

#include "keyboard/x11/key_table.h"
#include "keyboard/x11/x_display.h"

namespace keyboard::x11 {

struct KeymapLayouts {
  // What every key produces in each group of the core keyboard, plain, with
  // Shift, with AltGr (level three) and with both; by group number.
  std::vector<std::vector<KeyLevel>> groups;
  // The group in effect now: the layout the user has chosen.
  unsigned active_group = 0;
  // The keycodes that carry no keysym in any group and no modifier: free to
  // be bound for a while to a character that no key types.
  std::vector<unsigned> spare_keycodes;
};

KeymapLayouts ReadKeymapLayouts(_XDisplay* display);

}  // namespace keyboard::x11
