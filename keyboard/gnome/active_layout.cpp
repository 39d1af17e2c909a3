/*
 * Finds the most recently used input source in the configured list and returns its position there
 * as the layout index.
 */
#include "keyboard/gnome/active_layout.h"

#include <gio/gio.h>

#include <string>
#include <utility>
#include <vector>

#include "lcl/glib/glib_ptr.h"

namespace keyboard::gnome {
namespace {

constexpr char kSchema[] = "org.gnome.desktop.input-sources";

using Source = std::pair<std::string, std::string>;

// "&s" lends pointers into `value`, so each pair is copied into strings before `value` is
// released.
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

}  // namespace

std::optional<xkb_layout_index_t> ActiveLayout() {
  GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
  if (schemas == nullptr) return std::nullopt;
  // Looked up first because g_settings_new aborts the program when the schema is not installed.
  GSettingsSchema* schema = g_settings_schema_source_lookup(schemas, kSchema, TRUE);
  if (schema == nullptr) return std::nullopt;
  g_settings_schema_unref(schema);
  const glib::GObjectPtr<GSettings> settings(g_settings_new(kSchema));
  const std::vector<Source> sources = Sources(settings.get(), "sources");
  const std::vector<Source> recent = Sources(settings.get(), "mru-sources");
  if (sources.empty()) return 0;  // the shell then uses one layout
  if (recent.empty()) return 0;   // nothing switched yet: the first
  for (size_t i = 0; i < sources.size(); ++i) {
    // Type and id must both match: with us and ru configured in that order and ru most recent, the
    // answer is 1.
    if (sources[i] == recent.front()) return static_cast<xkb_layout_index_t>(i);
  }
  return 0;  // the shell then activates the first source
}

}  // namespace keyboard::gnome
