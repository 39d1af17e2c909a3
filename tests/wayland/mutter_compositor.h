// A headless mutter (GNOME's compositor) for the Wayland typing tests, with a
// D-Bus session of its own in which the desktop portals start on demand,
// started and ended by the test. Its remote-desktop API stands in for the
// user's keyboard, and the portal's consent dialog shows in it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tools/demo/child_process.h"

namespace wayland_test {

class MutterCompositor {
 public:
  // Throws when mutter cannot be started.
  MutterCompositor();
  // Ends the whole session: mutter, its bus and every service it started.
  ~MutterCompositor();
  MutterCompositor(const MutterCompositor&) = delete;
  MutterCompositor& operator=(const MutterCompositor&) = delete;

  // Whether this machine has mutter and the GNOME portal.
  static bool Installed();

  // What a client needs: "NAME=value" entries, with DISPLAY removed, so that
  // nothing can reach an X server instead.
  std::vector<std::string> ClientEnvironment() const;
  const std::string& BusAddress() const { return bus_address_; }
  // The folder for logs and other files of the test.
  const std::string& Folder() const { return folder_; }
  std::string Log() const;

 private:
  std::string folder_;
  std::string runtime_;
  demo::ChildProcess session_;  // setsid: its own process group
  std::string bus_address_;
};

}  // namespace wayland_test
