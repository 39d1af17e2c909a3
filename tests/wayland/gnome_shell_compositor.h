// A headless GNOME Shell for the Wayland typing tests: the desktop GNOME
// users have, unlike bare mutter. The shell owns the input sources (the
// layouts of one keymap, the active one locked) and starts IBus, through
// which it passes keys to clients with an input method. It runs in a bus
// session of its own with a private system bus (the shell wants one), the
// user's input sources set before it starts, and a small extension of the
// tests' own (gnome_shell_rig/): a keyboard on the seat, the windows, and
// the user's switch of input source.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/wayland/bus_session.h"
#include "tests/wayland/compositor.h"
#include "tests/wayland/glib_ptr.h"

namespace wayland_test {

class GnomeShellCompositor final : public Compositor {
 public:
  // `layouts`: the XKB layouts of the user's input sources, in order; the
  // first is active. Throws when the shell does not come up.
  explicit GnomeShellCompositor(const std::vector<std::string>& layouts);
  ~GnomeShellCompositor() override;

  // Whether this machine has GNOME Shell and IBus.
  static bool Installed();

  std::vector<std::string> ClientEnvironment() const override;
  const std::string& Folder() const override { return folder_; }
  bool WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const override;
  void Focus(const std::string& title) const override;
  std::unique_ptr<DesktopKeyboard> MakeUserKeyboard() const override;

  const std::string& BusAddress() const { return session_.BusAddress(); }
  // The user's input sources become `layouts`, and the source `active`
  // the active one, as the user's switch makes it; returns once GNOME's
  // settings say so.
  void UseSources(const std::vector<std::string>& layouts, unsigned active) const;
  // Closes the window whose title starts with `title`, as its close
  // button does.
  bool Close(const std::string& title) const;
  // Whether IBus's daemon runs (the shell started it).
  bool InputMethodRuns() const;
  std::string Log() const;

 private:
  GVariantPtr CallRig(const char* method, GVariant* parameters) const;
  std::string Settings(const std::vector<std::string>& arguments) const;

  std::string folder_;
  std::string runtime_;
  BusSession session_;
  GObjectPtr<GDBusConnection> bus_;
};

}  // namespace wayland_test
