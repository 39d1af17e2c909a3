// A user's keyboard on a desktop that offers only the remote-desktop portal
// (KDE, GNOME): a portal session of the test's own, on the desktop's
// session bus, for driving the program's window.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <gio/gio.h>

#include "keyboard/portal/remote_desktop_session.h"
#include "lcl/glib/glib_ptr.h"
#include "tests/wayland/program_window.h"

namespace wayland_test {

class PortalUser final : public DesktopKeyboard {
 public:
  // Throws when the session does not start.
  explicit PortalUser(const std::string& bus_address);
  ~PortalUser() override;

  void Tab(int times = 1) override;
  void Return() override;
  // Printable ASCII.
  void Type(const std::string& text) override;
  // A tap of Caps Lock.
  void CapsLock();
  // A press and release of any key.
  void Tap(uint32_t keysym) { Key(keysym); }
  // The part of the portal's session paths that names this connection.
  const std::string& SenderPart() const { return sender_; }

 private:
  // A session of its own, asked for anew when the portal has lost it.
  void Start();
  void Key(uint32_t keysym);
  void Serve(std::chrono::milliseconds time);

  glib::GObjectPtr<GDBusConnection> bus_;
  std::string sender_;
  std::unique_ptr<keyboard::portal::RemoteDesktopSession> session_;
};

}  // namespace wayland_test
