/*
 * Asks the session bus two blocking questions, whether KWin's name has an owner and which layout
 * index the keyboard service reports, and waits at most two seconds for each.
 */
#include "keyboard/portal/kde_layouts.h"

#include <gio/gio.h>

#include "lcl/glib/glib_ptr.h"

namespace keyboard::portal {
namespace {

constexpr char kService[] = "org.kde.keyboard";
constexpr int kTimeoutMs = 2000;

}  // namespace

bool KwinOffered(GDBusConnection& bus) {
  GError* raw = nullptr;
  glib::GVariantPtr reply(g_dbus_connection_call_sync(
      &bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.KWin"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      kTimeoutMs, nullptr, &raw));
  const glib::GErrorPtr error(raw);
  // An error or a timeout counts as no KWin, and PortalKeys::Connect then takes the GNOME check.
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply.get(), "(b)", &owned);
  return owned != FALSE;
}

std::optional<uint32_t> KdeActiveLayout(GDBusConnection& bus) {
  GError* raw = nullptr;
  glib::GVariantPtr reply(g_dbus_connection_call_sync(
      &bus, kService, "/Layouts", "org.kde.KeyboardLayouts", "getLayout", nullptr,
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &raw));
  const glib::GErrorPtr error(raw);
  // Nothing, not 0, on failure: 0 is a real index, the first layout.
  if (!reply) return std::nullopt;
  guint32 index = 0;
  g_variant_get(reply.get(), "(u)", &index);
  return index;
}

}  // namespace keyboard::portal
