// The seat's layouts as key tables (x11/key_table.h): what each character's
// key and level is on every layout (group) of the keymap the compositor
// gives its clients (KWin's fake input and mutter's keys type on it), in the Windows virtual-key
// code space the typing routines speak. The tables' keycodes are the keymap's, evdev codes plus 8.
//
// Characters count only on keys of the main typing block: Chromium reads a
// key by its physical meaning as well as by the keymap, and drops or acts on
// a character that comes on a keypad key, KEY_EURO or a function key.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <vector>

#include "keyboard/x11/key_table.h"

namespace keyboard::wayland {

// The table of one layout of `keymap` (not null).
x11::KeyTable SeatKeyTable(xkb_keymap* keymap, xkb_layout_index_t layout);

// One table per layout, in the keymap's order; empty when `keymap` is null.
std::vector<x11::KeyTable> SeatKeyTables(xkb_keymap* keymap);

}  // namespace keyboard::wayland
