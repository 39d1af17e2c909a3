// Which layout of the seat's keymap GNOME Shell has locked: the shell puts
// the user's input sources, in their order, as the layouts of one keymap
// and locks the active source's layout (gnome-shell's keyboardManager.js),
// and keeps the active source first in `mru-sources`. Nothing else public
// says which layout is active.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <optional>

namespace keyboard::gnome {

// The active layout's index; nothing where GNOME's input-source settings
// cannot be read (not GNOME, or no schema).
std::optional<xkb_layout_index_t> ActiveLayout();

}  // namespace keyboard::gnome
