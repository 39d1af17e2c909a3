/*
 * Sends key events to mutter as blocking D-Bus calls, all through Call, which turns any failure
 * into a null reply. Connect probes the service before handing out an object; Start must then
 * succeed before Key sends anything. The session's object path is the only state: non-empty means
 * started, and Stop or a failed Key empties it.
 */
#include "keyboard/gnome/mutter_remote_keys.h"

namespace keyboard::gnome {
namespace {

constexpr char kService[] = "org.gnome.Mutter.RemoteDesktop";
constexpr char kPath[] = "/org/gnome/Mutter/RemoteDesktop";
constexpr char kSessionInterface[] = "org.gnome.Mutter.RemoteDesktop.Session";
// Per call, in milliseconds: Start makes two calls, so it can block its thread for up to 10
// seconds.
constexpr int kCallLimitMs = 5000;

}  // namespace

std::unique_ptr<MutterRemoteKeys> MutterRemoteKeys::Connect() {
  GError* raw = nullptr;
  glib::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  const glib::GErrorPtr error(raw);
  if (!bus) return nullptr;
  // GIO's shared bus connection would otherwise end the whole process when the bus closes.
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  std::unique_ptr<MutterRemoteKeys> keys(new MutterRemoteKeys(std::move(bus)));
  // Its version says that mutter is there (a name lookup would start
  // nothing: mutter is not activatable).
  if (!keys->Call(kPath, "org.freedesktop.DBus.Properties", "Get",
                  g_variant_new("(ss)", kService, "Version"))) {
    return nullptr;
  }
  return keys;
}

MutterRemoteKeys::~MutterRemoteKeys() {
  Stop();
}

glib::GVariantPtr MutterRemoteKeys::Call(const char* path, const char* interface,
                                         const char* method, GVariant* parameters) {
  GError* raw = nullptr;
  glib::GVariantPtr reply(g_dbus_connection_call_sync(
      bus_.get(), kService, path, interface, method, parameters, nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallLimitMs, nullptr, &raw));
  // Owns the error so that it is freed; callers learn only that the reply is null.
  const glib::GErrorPtr error(raw);
  return reply;
}

bool MutterRemoteKeys::Start() {
  if (Started()) return true;
  const glib::GVariantPtr created = Call(kPath, kService, "CreateSession", nullptr);
  if (!created) return false;
  const gchar* path = nullptr;
  g_variant_get(created.get(), "(&o)", &path);
  // Copied, since "&o" only borrows the string from the reply.
  session_ = path;
  if (!Call(session_.c_str(), kSessionInterface, "Start", nullptr)) {
    session_.clear();
    return false;
  }
  return true;
}

void MutterRemoteKeys::Stop() {
  if (!Started()) return;
  Call(session_.c_str(), kSessionInterface, "Stop", nullptr);
  session_.clear();
}

bool MutterRemoteKeys::Key(uint32_t evdev_code, bool pressed) {
  if (!Started()) return false;
  if (Call(session_.c_str(), kSessionInterface, "NotifyKeyboardKeycode",
           g_variant_new("(ub)", evdev_code, pressed ? TRUE : FALSE))) {
    return true;
  }
  // Later keys fail at once, without another wait, until Start makes a new session.
  session_.clear();
  return false;
}

}  // namespace keyboard::gnome
