// The key services on X11: XTest injects the key events, the X keyboard
// extension (XKB) tells the active layout and the Caps Lock toggle.
//
// Why Windows virtual-key codes on X: the typing routines are written once,
// against user32's three services, and they speak its language. They press
// VK_SHIFT (0x10) around shifted characters, tap VK_CAPITAL (0x14) to switch
// Caps Lock off and on, read bit 0 of GetKeyState(VK_CAPITAL), and take the
// key and the shift state of a byte from VkKeyScanA's 16-bit answer, where
// 0xFF in either half means "no key types this". Rather than give the
// routines a second vocabulary (X keycodes and modifier masks) and a second
// algorithm to keep in step, this backend answers in that same code space:
//
//  - VkKeyScanA reads the byte as Windows does, as a character of the ANSI
//    code page (Windows-1252, Latin-1 for 0x20-0x7E and 0xA0-0xFF), looks for
//    a key of the active XKB layout and group that produces it plainly, with
//    Shift, with AltGr (reported as Ctrl+Alt, 6, like Windows) or with both,
//    and reports 0xFFFF when none does. CR, LF (Ctrl+Return), Tab, Backspace
//    and Escape map as on Windows.
//  - Each key in use gets a virtual key: Windows' own code where there is a
//    natural one (letters, digits, space, Return, Tab, Backspace, Escape,
//    Shift, Caps Lock), otherwise a free code; KeybdEvent maps it back to the
//    X keycode through the same table.
//  - GetKeyState(VK_CAPITAL) has bit 0 set while XKB's locked modifiers
//    include Lock.
//
// The table is built from XKB when the service starts and rebuilt before a
// lookup whenever the server has announced a new keymap or another group.
// The Caps Lock state, too, comes from XKB's notices, so typing a text costs
// no round trip to the server unless Caps Lock had to be toggled.
#pragma once

#include <mutex>

#include "keyboard/keyboard.h"
#include "keyboard/x11/deferred_flush.h"
#include "keyboard/x11/key_table.h"
#include "keyboard/x11/x_display.h"
#include "keyboard/x11/xkb_watch.h"

namespace keyboard::x11 {

class X11Keys final : public KeyService {
 public:
  // Connects to the display that DISPLAY names. Throws Exception when there
  // is no display, or the server lacks XTEST or XKEYBOARD.
  X11Keys();

  int16_t GetKeyState(uint8_t virtual_key) override;
  int16_t VkKeyScanA(char character) override;
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override;
  void Flush() override;

 private:
  std::mutex mutex_;  // the connection is shared with the flush thread
  DisplayPtr display_;
  XkbWatch watch_;
  KeyTable table_;
  bool caps_lock_sent_ = false;  // a Caps Lock event since the last Query()
  DeferredFlush flush_;          // last: stops before the connection closes
};

}  // namespace keyboard::x11
