/*
 * Asks KDE's layout service over D-Bus for a layout by its index, blocking until the answer.
 */
#include "keyboard/kwin/kde_layout_switch.h"

#include "lcl/glib/glib_ptr.h"

namespace keyboard::kwin {
namespace {

// A call that runs out of this time counts as not switched.
constexpr int kTimeoutMs = 2000;

}  // namespace

bool SetKdeLayout(GDBusConnection& bus, uint32_t layout) {
  GError* raw = nullptr;
  glib::GVariantPtr reply(
      g_dbus_connection_call_sync(&bus, "org.kde.keyboard", "/Layouts", "org.kde.KeyboardLayouts",
                                  "setLayout", g_variant_new("(u)", layout), G_VARIANT_TYPE("(b)"),
                                  G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &raw));
  const glib::GErrorPtr error(raw);
  if (!reply) return false;
  gboolean switched = FALSE;
  // The call demanded a "(b)" reply, so one of another type has already failed above.
  g_variant_get(reply.get(), "(b)", &switched);
  return switched != FALSE;
}

}  // namespace keyboard::kwin
