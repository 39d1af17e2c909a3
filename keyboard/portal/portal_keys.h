// The key services on GNOME and KDE Plasma under Wayland, which offer no
// virtual-keyboard protocol: the remote-desktop portal
// (remote_desktop_session.h), whose keyboard takes keysyms. Its session
// follows the port: asked for when the port opens, ended when it closes.
//
// The desktop may first ask the user (GNOME shows a dialog every time).
// Meanwhile texts are held, up to a bound, and typed in order once the
// desktop agrees; texts beyond the bound, and everything when it refuses,
// are dropped, and the status line says so. Nothing is typed into a window
// after a refusal: the next try is the next opening of the port.
//
// Never a wrong character. KDE: a keysym arrives as itself only where the
// active layout gives the portal's key for it the same keysym
// (kde_keysym_route.h); any other character is left out. Switching the
// layout for such a character is not done: the keys reach KWin through
// the portal's processes while a switch would reach it directly, and
// nothing tells when KWin has typed the keys before the switch back. GNOME
// drops a keysym its active layout lacks: a character on no layout of the
// seat is left out here and told of; one on an inactive layout is lost
// there, unseen.
//
// Answers in the Windows virtual-key code space like the other backends:
// the control keys have Windows' codes, every other character goes as a
// keysym of its own (TypeCharacter). Main thread only: the desktop's answers
// arrive on its GLib main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gio/gio.h>
#include "keyboard/keyboard.h"

#include "keyboard/portal/remote_desktop_session.h"
#include "keyboard/portal/seat_keymap.h"
#include "lcl/glib/glib_ptr.h"

namespace keyboard::portal {

class PortalKeys final : public KeyService {
 public:
  // Nothing when the session bus has no portal with a remote-desktop
  // keyboard.
  static std::unique_ptr<PortalKeys> Connect();
  ~PortalKeys() override;
  PortalKeys(const PortalKeys&) = delete;
  PortalKeys& operator=(const PortalKeys&) = delete;

  int16_t GetKeyState(uint8_t virtual_key) override;
  void BeginText() override;
  int16_t VkKeyScanEx(char32_t character) override;
  std::vector<uint8_t> AltGrKeys() override;
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override;
  void TypeCharacter(char32_t character) override;
  char32_t ByteToCharacter(uint8_t byte) override;
  std::string Notice() override { return notice_; }
  void SetNoticeListener(std::function<void()> listener) override;
  void PortOpened() override;
  void PortClosed() override;

 private:
  PortalKeys(glib::GObjectPtr<GDBusConnection> bus, bool kde);
  void Changed(RemoteDesktopSession::State state);
  static gboolean OnWarm(gpointer self);
  // Whether the character may go; tells of it once when not.
  bool MayType(xkb_keysym_t keysym, char32_t character);
  void Send(uint32_t keysym, bool pressed);
  void StopWarming();
  // Puts the notice that the state calls for, and tells the listener of a
  // change.
  void Retell();

  glib::GObjectPtr<GDBusConnection> bus_;
  bool kde_;
  std::unique_ptr<SeatKeymap> seat_;  // null where there is no seat to read
  RemoteDesktopSession session_;
  bool port_open_ = false;
  bool ready_ = false;                           // started, and the first keys are past
  guint warming_ = 0;                            // the timer that ends the wait after Start
  std::vector<std::pair<uint32_t, bool>> held_;  // events waiting for consent
  bool holding_text_ = true;                     // this text's events are held
  bool dropped_ = false;                         // a text did not fit
  std::string left_out_;                         // the notice of the first character left out
  // Fixed at the start of each text.
  xkb_keymap* keymap_ = nullptr;
  std::optional<uint32_t> active_;
  std::string notice_;
  std::function<void()> listener_;
};

}  // namespace keyboard::portal
