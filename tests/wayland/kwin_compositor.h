// A headless KWin (KDE Plasma's compositor) with its own session bus and
// the desktop portal behind it, for the portal typing tests; started and
// ended by the test. Its binary carries a file capability that a container
// may not grant, so a copy of it runs, under the same name (Qt finds its
// platform plugin by that name). It runs in a bus session of its own.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/wayland/bus_session.h"
#include "tests/wayland/compositor.h"

namespace wayland_test {

class KwinCompositor final : public Compositor {
 public:
  // Whether KWin and the portal with its KDE backend are installed.
  static bool Installed();

  // Starts with this layout list ("us", "ru,us"), the first one active.
  // Each of `granted_programs`, absolute paths, gets the program's desktop
  // entry as installed (packaging/comwedge.desktop.in) where KWin looks for
  // it, so that KWin grants it what the entry asks for.
  explicit KwinCompositor(const std::string& layouts,
                          const std::vector<std::string>& granted_programs = {});
  KwinCompositor(const KwinCompositor&) = delete;
  KwinCompositor& operator=(const KwinCompositor&) = delete;

  // What a client needs to find it and its session bus: "NAME=value"
  // entries, with DISPLAY and GDK_BACKEND removed (GTK picks Wayland).
  std::vector<std::string> ClientEnvironment() const override;
  const std::string& BusAddress() const { return session_.BusAddress(); }
  // The layout list and the active layout, as KDE's settings set them: the
  // configuration file, then the signal that has KWin read it again. (KWin 5
  // offers its layout service only while the list has more than one.)
  void SetLayouts(const std::string& layouts, unsigned active) const;
  unsigned ActiveLayout() const;
  // Gives the focus to the window whose caption starts with `title`.
  void Focus(const std::string& title) const override;
  // Closes that window as its title bar's close button does.
  void CloseWindow(const std::string& title) const;
  // Waits until a window whose caption starts with `title` exists; false
  // after `limit`.
  bool WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const override;
  // Kills the desktop portal (its front end), as a crash would.
  void KillPortal() const { session_.KillNameOwner("org.freedesktop.portal.Desktop"); }
  // The object paths of the portal's remote-desktop sessions.
  std::vector<std::string> PortalSessions() const;
  // The folder for logs (and KWin's own files).
  const std::string& Folder() const override { return folder_; }
  // A portal session of the test's own (PortalUser).
  std::unique_ptr<DesktopKeyboard> MakeUserKeyboard() const override;

 private:
  // Runs `argv` against the session bus; its output. Throws when it fails.
  std::string Run(const std::vector<std::string>& argv) const;
  void WriteLayouts(const std::string& layouts) const;
  void WriteDesktopEntries(const std::vector<std::string>& programs) const;
  // Lets programs outside a sandbox use the remote-desktop portal without
  // a question.
  void AuthorizeRemoteDesktop() const;
  // Runs a KWin script (JavaScript) once.
  void RunScript(const std::string& body) const;
  bool HasLayoutService() const;

  std::string folder_;
  std::string runtime_;
  BusSession session_;
};

}  // namespace wayland_test
