// The key services on GNOME and KDE Plasma under Wayland, which offer no
// virtual-keyboard protocol: the remote-desktop portal
// (remote_desktop_session.h), whose keyboard takes keysyms. Its session
// follows the port: asked for when the port opens, ended when it closes.
// What happens to texts while the desktop's consent is awaited, and what
// the status line says of it, is consent.h's.
//
// Never a wrong character: a character goes only where the desktop types
// its keysym as itself (keysym_check.h: GNOME and KDE differ); any other is
// left out and named in the status line. Switching the layout for such a
// character is not done on KDE: the keys reach KWin through the portal's
// processes while a switch would reach it directly, and nothing tells when
// KWin has typed the keys before the switch back.
//
// Answers in the Windows virtual-key code space like the other backends:
// the control keys have Windows' codes, every other character goes as a
// keysym of its own (TypeCharacter). Main thread only: the desktop's answers
// arrive on its GLib main loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gio/gio.h>
#include "keyboard/keyboard.h"

#include "keyboard/portal/consent.h"
#include "keyboard/portal/keysym_check.h"
#include "keyboard/portal/remote_desktop_session.h"
#include "keyboard/portal/seat_keymap.h"
#include "lcl/glib/glib_ptr.h"

namespace keyboard::portal {

class PortalKeys final : public KeyService {
 public:
  // Nothing when the session bus has no portal with a remote-desktop
  // keyboard. Caps Lock is read from the keyboard LEDs in `leds`
  // (lock_leds.h).
  static std::unique_ptr<PortalKeys> Connect(std::filesystem::path leds = "/sys/class/leds");
  ~PortalKeys() override;
  PortalKeys(const PortalKeys&) = delete;
  PortalKeys& operator=(const PortalKeys&) = delete;

  int16_t GetKeyState(uint8_t virtual_key) override;
  void BeginScan() override;
  void BeginText() override;
  int16_t VkKeyScanEx(char32_t character) override;
  std::vector<uint8_t> AltGrKeys() override;
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override;
  void TypeCharacter(char32_t character) override;
  std::string Notice() override { return notice_; }
  // Where the service stands with the desktop's consent.
  Consent::Stage Stage() const { return consent_.stage(); }
  void SetNoticeListener(std::function<void()> listener) override;
  void PortOpened() override;
  void PortClosed() override;

 private:
  // `check` may hold on to the connection: it is made on `bus`.
  PortalKeys(glib::GObjectPtr<GDBusConnection> bus, std::unique_ptr<KeysymCheck> check,
             std::filesystem::path leds);
  void Changed(RemoteDesktopSession::State state);
  static gboolean OnWarm(gpointer self);
  // Whether the character may go; tells of it once when not.
  bool MayType(xkb_keysym_t keysym, char32_t character);
  void Send(uint32_t keysym, bool pressed);
  void StopWarming();
  // Takes the consent's notice, and tells the listener of a change.
  void Retell();

  glib::GObjectPtr<GDBusConnection> bus_;
  std::unique_ptr<KeysymCheck> check_;  // GNOME's or KDE's; uses bus_
  std::unique_ptr<SeatKeymap> seat_;    // null where there is no seat to read
  std::filesystem::path leds_;
  RemoteDesktopSession session_;
  Consent consent_;
  guint warming_ = 0;  // the timer that ends the wait after Start
  std::string notice_;
  std::function<void()> listener_;
};

}  // namespace keyboard::portal
