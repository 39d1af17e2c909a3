#include "keyboard/wayland/seat_key_tables.h"

#include <memory>

namespace keyboard::wayland {
namespace {

struct StateFree {
  void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using StatePtr = std::unique_ptr<xkb_state, StateFree>;

// Keys whose characters every client reads by the keymap alone: the digit
// row, the three letter rows, the key between left Shift and Z on 102-key
// keyboards, and space.
bool InTypingBlock(xkb_keycode_t code) {
  const xkb_keycode_t evdev = code - 8;
  return (evdev >= 2 && evdev <= 13) || (evdev >= 16 && evdev <= 27) ||
         (evdev >= 30 && evdev <= 41) || (evdev >= 43 && evdev <= 53) || evdev == 57 || evdev == 86;
}

// The modifiers that the key carrying ISO_Level3_Shift holds on `layout`;
// none when the layout has no such key (us: right Alt is plain Alt).
xkb_mod_mask_t LevelThreeMask(xkb_keymap* keymap, xkb_layout_index_t layout) {
  const StatePtr state(xkb_state_new(keymap));
  if (!state) return 0;
  xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, layout);
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap);
       ++code) {
    if (xkb_state_key_get_one_sym(state.get(), code) != XKB_KEY_ISO_Level3_Shift) continue;
    xkb_state_update_key(state.get(), code, XKB_KEY_DOWN);
    return xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED);
  }
  return 0;
}

std::vector<x11::KeyLevel> LayoutLevels(xkb_keymap* keymap, xkb_layout_index_t layout) {
  const xkb_mod_index_t shift_index = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
  const xkb_mod_mask_t shift = shift_index == XKB_MOD_INVALID ? 0 : 1u << shift_index;
  const xkb_mod_mask_t level_three = LevelThreeMask(keymap, layout);
  struct ShiftState {
    uint8_t shift_state;
    xkb_mod_mask_t modifiers;
  };
  std::vector<ShiftState> states = {{x11::kStatePlain, 0}, {x11::kStateShift, shift}};
  if (level_three != 0) {
    states.push_back({x11::kStateAltGr, level_three});
    states.push_back({x11::kStateShiftAltGr, shift | level_three});
  }
  std::vector<x11::KeyLevel> levels;
  const StatePtr state(xkb_state_new(keymap));
  if (!state) return levels;
  for (const ShiftState& shift_state : states) {
    xkb_state_update_mask(state.get(), shift_state.modifiers, 0, 0, 0, 0, layout);
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap) && code <= 255; ++code) {
      const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state.get(), code);
      if (keysym == XKB_KEY_NoSymbol) continue;
      // Keys that type no character (Shift, Caps Lock, Return...) keep
      // their place wherever they are.
      if (x11::KeysymCharacter(keysym) != 0 && !InTypingBlock(code)) continue;
      levels.push_back({code, shift_state.shift_state, keysym});
    }
  }
  return levels;
}

}  // namespace

x11::KeyTable SeatKeyTable(xkb_keymap* keymap, xkb_layout_index_t layout) {
  return x11::KeyTable(LayoutLevels(keymap, layout));
}

std::vector<x11::KeyTable> SeatKeyTables(xkb_keymap* keymap) {
  std::vector<x11::KeyTable> tables;
  if (keymap == nullptr) return tables;
  for (xkb_layout_index_t layout = 0; layout < xkb_keymap_num_layouts(keymap); ++layout) {
    tables.push_back(SeatKeyTable(keymap, layout));
  }
  return tables;
}

}  // namespace keyboard::wayland
