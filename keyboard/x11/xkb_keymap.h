// The active keyboard layout, as the X keyboard extension describes it.
#pragma once

#include <vector>

#include "keyboard/x11/key_table.h"
#include "keyboard/x11/x_display.h"

namespace keyboard::x11 {

struct ActiveLayout {
  // What every key produces in the active group (layout) of the core
  // keyboard, plain, with Shift, with AltGr (level three) and with both.
  std::vector<KeyLevel> levels;
  // The keycodes that carry no keysym in any group and no modifier: free to
  // be bound for a while to a character that no key types.
  std::vector<unsigned> spare_keycodes;
};

ActiveLayout ReadActiveLayout(_XDisplay* display);

}  // namespace keyboard::x11
