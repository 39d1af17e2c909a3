// A compositor in a D-Bus session of its own, as a desktop session runs
// it, started and ended by a test. dbus-run-session leaves its bus and the
// services the bus started (portals, dconf) running when only its child
// ends: setsid puts them all in one process group, ended together. Every
// process of the session carries the test's process id, so that a session
// whose test was killed (by a time limit) is ended, and its folder
// removed, by the next test that starts one.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/wayland/glib_ptr.h"

#include "tools/demo/child_process.h"

namespace wayland_test {

// A fresh folder for a session, "comwedge-`name`-XXXXXX" in the temporary
// folder, with its runtime folder "run" (mode 0700) inside; returns the
// folder.
std::string MakeSessionFolder(const std::string& name);

// A connection of the test's own to the session bus at `address`; throws
// when there is none.
GObjectPtr<GDBusConnection> ConnectToBus(const std::string& address);

class BusSession {
 public:
  // Runs the shell command `command` in a new session bus, in this
  // process's environment changed by `environment` ("NAME=value", a bare
  // "NAME" removes it); its output goes to `log`. Waits until the bus's
  // address is known and the compositor's socket `socket` exists, `limit`
  // at most. The session owns `folder` (made by the caller, named
  // "comwedge-..."): it is removed when the session ends. Throws, with the
  // log, when the session does not come up.
  BusSession(const std::string& folder, const std::string& command,
             std::vector<std::string> environment, const std::string& socket,
             const std::string& log, std::chrono::milliseconds limit);
  // Ends the whole session, then removes its folder.
  ~BusSession();
  BusSession(const BusSession&) = delete;
  BusSession& operator=(const BusSession&) = delete;

  const std::string& BusAddress() const { return bus_address_; }
  // Whether the session has ended, waiting `limit` at most.
  bool Ended(std::chrono::milliseconds limit);
  // Kills the process that owns `name` on the session's bus, as a crash
  // would end it, and waits until the name has no owner. Throws when the
  // name has none.
  void KillNameOwner(const std::string& name) const;

 private:
  void End();

  std::string folder_;
  demo::ChildProcess session_;  // leads the process group
  std::string bus_address_;
};

}  // namespace wayland_test
