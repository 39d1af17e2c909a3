// Keys through mutter's own remote-desktop interface
// (org.gnome.Mutter.RemoteDesktop on the session bus), which GNOME offers
// unsandboxed programs without a question; GNOME shows its sharing
// indicator while a session lives. Keys go as evdev codes: mutter reads
// them with the seat's keymap in the active layout, as a keyboard's. Each
// call is answered before the next goes, so they arrive in order.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "lcl/glib/glib_ptr.h"

namespace keyboard::gnome {

class MutterRemoteKeys {
 public:
  // Nothing when the session bus has no mutter remote desktop.
  static std::unique_ptr<MutterRemoteKeys> Connect();
  ~MutterRemoteKeys();
  MutterRemoteKeys(const MutterRemoteKeys&) = delete;
  MutterRemoteKeys& operator=(const MutterRemoteKeys&) = delete;

  // Starts a session unless one is started; false when mutter refused.
  bool Start();
  // Ends the session, if any.
  void Stop();
  bool Started() const { return !session_.empty(); }
  // One key event; false when it did not go (no session, or mutter
  // refused it: the session is then over).
  bool Key(uint32_t evdev_code, bool pressed);

 private:
  explicit MutterRemoteKeys(glib::GObjectPtr<GDBusConnection> bus) : bus_(std::move(bus)) {}
  glib::GVariantPtr Call(const char* path, const char* interface, const char* method,
                         GVariant* parameters);

  glib::GObjectPtr<GDBusConnection> bus_;
  std::string session_;  // its object path; empty when none
};

}  // namespace keyboard::gnome
