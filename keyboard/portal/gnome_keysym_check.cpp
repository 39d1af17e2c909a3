/*
 * Decides whether a keysym can be typed by searching the text's keymap for it, on every layout and
 * level, whichever layout is active.
 */
#include "keyboard/portal/keysym_check.h"

namespace keyboard::portal {
namespace {

bool OnAnyLayout(xkb_keymap* keymap, xkb_keysym_t keysym) {
  const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap);
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap);
       ++code) {
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
      const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, layout);
      for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* syms = nullptr;
        // The array belongs to the keymap and is not freed here; a level without keysyms gives 0
        // and is passed over.
        const int count = xkb_keymap_key_get_syms_by_level(keymap, code, layout, level, &syms);
        for (int i = 0; i < count; ++i) {
          if (syms[i] == keysym) return true;
        }
      }
    }
  }
  return false;
}

class GnomeCheck final : public KeysymCheck {
 public:
  void BeginText(xkb_keymap* keymap) override { keymap_ = keymap; }
  bool TypesAsItself(xkb_keysym_t keysym) const override {
    // With no keymap there is nothing to search, so the keysym is let through.
    return keymap_ == nullptr || OnAnyLayout(keymap_, keysym);
  }

 private:
  // Borrowed: the keymap must live until the next BeginText replaces it.
  xkb_keymap* keymap_ = nullptr;
};

}  // namespace

std::unique_ptr<KeysymCheck> GnomeKeysymCheck() {
  return std::make_unique<GnomeCheck>();
}

}  // namespace keyboard::portal
