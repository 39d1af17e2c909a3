#include "keyboard/portal/kde_keysym_route.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace keyboard::portal {
namespace {

// Evdev codes are the keymap's keycodes less 8.
constexpr xkb_keycode_t kLeftShift = 42 + 8;
constexpr xkb_keycode_t kRightAlt = 100 + 8;
constexpr xkb_layout_index_t kSearchedLayout = 0;

struct Key {
  xkb_keycode_t code;
  xkb_level_index_t level;
};

// The portal backend's search.
std::optional<Key> PortalKey(xkb_keymap* keymap, xkb_keysym_t keysym) {
  const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
  // Its loop stops short of the highest keycode.
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code < last; ++code) {
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, kSearchedLayout);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
      const xkb_keysym_t* syms = nullptr;
      const int count =
          xkb_keymap_key_get_syms_by_level(keymap, code, kSearchedLayout, level, &syms);
      for (int i = 0; i < count; ++i) {
        if (syms[i] == keysym) return Key{code, level};
      }
    }
  }
  return std::nullopt;
}

// Chromium reads a key by its physical meaning too: a character on a key
// outside the main typing block (a keypad key, KEY_EURO, the function keys)
// may be dropped or do something else there. The control keys carry only
// their own keysyms.
bool InTypingBlock(xkb_keycode_t code, xkb_keysym_t keysym) {
  const uint32_t evdev = code - 8;
  switch (evdev) {
    case 1:
      return keysym == XKB_KEY_Escape;
    case 14:
      return keysym == XKB_KEY_BackSpace;
    case 15:
      return keysym == XKB_KEY_Tab;
    case 28:
      return keysym == XKB_KEY_Return;
    case 42:
      return keysym == XKB_KEY_Shift_L;
    case 58:
      return keysym == XKB_KEY_Caps_Lock;
    case 57:  // space
    case 86:  // the key between left Shift and Z on 102-key keyboards
      return true;
    default:
      return (evdev >= 2 && evdev <= 13) || (evdev >= 16 && evdev <= 27) ||
             (evdev >= 30 && evdev <= 41) || (evdev >= 43 && evdev <= 53);
  }
}

struct StateFree {
  void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

}  // namespace

bool KdeTypesAsItself(xkb_keymap* keymap, xkb_layout_index_t active, xkb_keysym_t keysym) {
  if (keymap == nullptr || active >= xkb_keymap_num_layouts(keymap)) return false;
  const std::optional<Key> key = PortalKey(keymap, keysym);
  if (!key || key->level > 2 || !InTypingBlock(key->code, keysym)) return false;
  const std::unique_ptr<xkb_state, StateFree> state(xkb_state_new(keymap));
  if (!state) return false;
  xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, active);
  if (key->level == 1) xkb_state_update_key(state.get(), kLeftShift, XKB_KEY_DOWN);
  if (key->level == 2) xkb_state_update_key(state.get(), kRightAlt, XKB_KEY_DOWN);
  // Right Alt that is plain Alt on the active layout makes a shortcut.
  for (const char* shortcut : {XKB_MOD_NAME_ALT, XKB_MOD_NAME_CTRL, XKB_MOD_NAME_LOGO}) {
    if (xkb_state_mod_name_is_active(state.get(), shortcut, XKB_STATE_MODS_EFFECTIVE) > 0) {
      return false;
    }
  }
  return xkb_state_key_get_one_sym(state.get(), key->code) == keysym;
}

}  // namespace keyboard::portal
