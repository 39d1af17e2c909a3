// The key services on KDE Plasma under Wayland where KWin grants this
// program its fake-input device (fake_input_client.h): keys of the seat's
// own keymap, pressed by their evdev codes, with no question asked and no
// portal in between.
//
// The keys go through KWin's keyboard state, so they type what the seat's
// active layout and Caps Lock make of them:
//  - VkKeyScanEx looks up the character on every layout of the seat's
//    keymap (wayland/seat_key_tables.h), plain, with Shift, with the level-three key
//    or both: first on the layout the keys go under now, then on the user's,
//    then on any other, so that a run of characters stays on one layout as
//    long as it can (a Latin URL on a Russian desk switches once there and
//    once back).
//  - A character of another layout is typed after KWin has switched to it
//    through KDE's layout service (kde_layout_switch.h). Its keys and the
//    switch reach KWin on two connections, so they are ordered by waiting:
//    a Wayland round trip before the switch (the keys before it are handled
//    under the old layout), the switch's answer before the next key (the
//    keys after it go under the new one). The user's layout is switched back
//    the same way at the end of every text (Flush), and when the service
//    goes with a text unfinished.
//  - GetKeyState(VK_CAPITAL) tells KWin's Caps Lock as the text began (read
//    in BeginText), so that the typing
//    routines switch it off for a text and on again after it.
//  - A character on no layout, and a key that would go under a layout KWin
//    did not switch to, is left out and named in the status line.
//
// Answers in the Windows virtual-key code space like the other backends
// (keyboard.h says why). Main thread only, like the portal's service.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "keyboard/keyboard.h"
#include "keyboard/kwin/fake_input_client.h"
#include "keyboard/portal/seat_keymap.h"
#include "keyboard/x11/key_table.h"
#include "lcl/glib/glib_ptr.h"

namespace keyboard::kwin {

class FakeInputKeys final : public KeyService {
 public:
  // Nothing where the compositor offers this program no fake input: not
  // KWin, or a KWin that has not granted it.
  static std::unique_ptr<FakeInputKeys> Connect();
  // Releases every key still held and puts the user's layout back.
  ~FakeInputKeys() override;
  FakeInputKeys(const FakeInputKeys&) = delete;
  FakeInputKeys& operator=(const FakeInputKeys&) = delete;

  int16_t GetKeyState(uint8_t virtual_key) override;
  void BeginText() override;
  int16_t VkKeyScanEx(char32_t character) override;
  std::vector<uint8_t> AltGrKeys() override;
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override;
  void TypeCharacter(char32_t character) override;
  void Flush() override;
  std::string Notice() override { return notice_; }
  void SetNoticeListener(std::function<void()> listener) override;
  void PortClosed() override;

 private:
  FakeInputKeys(std::unique_ptr<FakeInputClient> client, std::unique_ptr<portal::SeatKeymap> seat,
                glib::GObjectPtr<GDBusConnection> bus);
  // Has the keys that follow go under `layout`; false when KWin did not
  // switch to it.
  bool SwitchTo(unsigned layout);
  // The keys sent so far handled, then the user's layout back.
  void RestoreUsersLayout();
  void ReleaseHeldKeys();
  void SendKey(unsigned keycode, bool press);
  void Tell(std::string notice);

  std::unique_ptr<FakeInputClient> client_;  // null: the connection ended
  std::unique_ptr<portal::SeatKeymap> seat_;
  glib::GObjectPtr<GDBusConnection> bus_;  // null: no session bus
  std::vector<x11::KeyTable> tables_;      // by layout; empty: no keymap
  unsigned user_layout_ = 0;               // the layout the user has chosen
  unsigned typing_layout_ = 0;             // the layout the keys go under
  unsigned wanted_layout_ = 0;             // the layout the last mapped character needs
  char32_t mapped_ = 0;                    // the last mapped character
  bool in_text_ = false;                   // between BeginText() and Flush()
  std::set<unsigned> held_;                // keycodes pressed and not yet released
  std::string notice_;
  std::function<void()> listener_;
};

// Whether the desktop is KDE Plasma (KWin on the session bus): where no
// fake input came, KWin refused it.
bool KwinSession();

}  // namespace keyboard::kwin
