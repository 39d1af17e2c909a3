#include "keyboard/gnome/active_layout.h"

#include <gio/gio.h>

#include <string>

#include "lcl/glib/glib_ptr.h"

namespace keyboard::gnome {
namespace {

constexpr char kSchema[] = "org.gnome.desktop.input-sources";

using Source = std::pair<std::string, std::string>;

std::vector<Source> Sources(GSettings* settings, const char* key) {
  std::vector<Source> sources;
  const glib::GVariantPtr value(g_settings_get_value(settings, key));
  GVariantIter iter;
  g_variant_iter_init(&iter, value.get());
  const gchar* type = nullptr;
  const gchar* id = nullptr;
  while (g_variant_iter_next(&iter, "(&s&s)", &type, &id)) sources.emplace_back(type, id);
  return sources;
}

xkb_mod_mask_t MaskOf(xkb_keymap* keymap, const char* name) {
  const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
  return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << index;
}

}  // namespace

std::optional<xkb_layout_index_t> ActiveLayout() {
  GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
  if (schemas == nullptr) return std::nullopt;
  GSettingsSchema* schema = g_settings_schema_source_lookup(schemas, kSchema, TRUE);
  if (schema == nullptr) return std::nullopt;
  g_settings_schema_unref(schema);
  const glib::GObjectPtr<GSettings> settings(g_settings_new(kSchema));
  const std::vector<Source> sources = Sources(settings.get(), "sources");
  const std::vector<Source> recent = Sources(settings.get(), "mru-sources");
  if (sources.empty()) return 0;  // the shell then uses one layout
  if (recent.empty()) return 0;   // nothing switched yet: the first
  for (size_t i = 0; i < sources.size(); ++i) {
    if (sources[i] == recent.front()) return static_cast<xkb_layout_index_t>(i);
  }
  return 0;  // the shell then activates the first source
}

std::vector<x11::KeyLevel> LayoutLevels(xkb_keymap* keymap, xkb_layout_index_t layout) {
  const xkb_mod_mask_t shift = MaskOf(keymap, XKB_MOD_NAME_SHIFT);
  // Level three is Mod5 in xkeyboard-config's keymaps.
  const xkb_mod_mask_t altgr = MaskOf(keymap, "Mod5") | MaskOf(keymap, "LevelThree");
  std::vector<x11::KeyLevel> levels;
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
       code <= xkb_keymap_max_keycode(keymap) && code <= 255; ++code) {
    const xkb_level_index_t count = xkb_keymap_num_levels_for_key(keymap, code, layout);
    for (xkb_level_index_t level = 0; level < count; ++level) {
      const xkb_keysym_t* syms = nullptr;
      if (xkb_keymap_key_get_syms_by_level(keymap, code, layout, level, &syms) != 1) continue;
      xkb_mod_mask_t masks[8];
      const size_t found = xkb_keymap_key_get_mods_for_level(keymap, code, layout, level, masks, 8);
      // The plainest way to the level, among those the typing can hold.
      std::optional<uint8_t> state;
      for (size_t i = 0; i < found; ++i) {
        uint8_t candidate = 0;
        xkb_mod_mask_t rest = masks[i];
        if ((rest & shift) != 0) candidate |= x11::kStateShift;
        if ((rest & altgr) != 0) candidate |= x11::kStateAltGr;
        rest &= ~(shift | altgr);
        if (rest != 0) continue;  // Caps Lock, Num Lock or Ctrl
        if (!state || candidate < *state) state = candidate;
      }
      if (state) levels.push_back({code, *state, syms[0]});
    }
  }
  return levels;
}

}  // namespace keyboard::gnome
