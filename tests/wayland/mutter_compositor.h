// A headless mutter (GNOME's compositor) for the Wayland typing tests, in a
// bus session of its own in which the desktop portals start on demand,
// started and ended by the test. Its remote-desktop API stands in for the
// user's keyboard, and the portal's consent dialog shows in it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/wayland/bus_session.h"

namespace wayland_test {

class MutterCompositor {
 public:
  // Throws when mutter cannot be started.
  MutterCompositor();
  MutterCompositor(const MutterCompositor&) = delete;
  MutterCompositor& operator=(const MutterCompositor&) = delete;

  // Whether this machine has mutter and the GNOME portal.
  static bool Installed();

  // What a client needs: "NAME=value" entries, with DISPLAY removed, so that
  // nothing can reach an X server instead.
  std::vector<std::string> ClientEnvironment() const;
  // Kills the desktop portal (its front end), as a crash would.
  void KillPortal() const { session_.KillNameOwner("org.freedesktop.portal.Desktop"); }
  const std::string& BusAddress() const { return session_.BusAddress(); }
  // The folder for logs and other files of the test.
  const std::string& Folder() const { return folder_; }
  std::string Log() const;

 private:
  std::string folder_;
  std::string runtime_;
  BusSession session_;
};

}  // namespace wayland_test
