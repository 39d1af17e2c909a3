// The user's keyboard on a mutter desktop, for driving windows and dialogs:
// a session of mutter's own remote-desktop API (not the portal the program
// uses), which needs no consent. Keys go as keysyms into the focused window;
// mutter drops those its active layout lacks.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>

#include "tests/wayland/glib_ptr.h"
#include "tests/wayland/program_window.h"

namespace wayland_test {

class MutterKeyboard final : public DesktopKeyboard {
 public:
  // Connects to the session bus at `bus_address` and starts the session.
  explicit MutterKeyboard(const std::string& bus_address);
  ~MutterKeyboard() override;
  MutterKeyboard(const MutterKeyboard&) = delete;
  MutterKeyboard& operator=(const MutterKeyboard&) = delete;

  void Key(uint32_t keysym, bool pressed);
  void Tap(uint32_t keysym);
  // `key` with Alt held, as for a button's mnemonic.
  void AltTap(uint32_t keysym);
  void Tab(int times = 1) override;
  void Return() override;
  void Space();
  void Escape();
  // ASCII text, key by key.
  void Type(const std::string& ascii) override;

 private:
  void Call(const char* method, GVariant* parameters);

  GObjectPtr<GDBusConnection> bus_;
  std::string session_;
};

}  // namespace wayland_test
