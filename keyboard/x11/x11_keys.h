// The key services on X11: XTest injects the key events, the X keyboard
// extension (XKB) tells the active layout and the Caps Lock toggle.
//
// In the Windows virtual-key code space, as every backend (keyboard.h says
// why):
//
//  - VkKeyScanEx looks for a key of the active XKB layout and group that
//    produces the character plainly, with Shift, with AltGr (level three,
//    reported as Ctrl+Alt, 6, like Windows) or with both, and reports 0xFFFF
//    when none does (characters behind dead keys included). CR, LF
//    (Ctrl+Return), Tab, Backspace and Escape map as on Windows
//    (control_keys.h).
//  - A character that the active group lacks but another group of the
//    keymap has is typed on that group's key: VkKeyScanEx answers with that
//    group's key, and the next event locks the group first, on this same
//    connection, so that the server orders the change before the keys. The
//    group then stays while the characters that follow have keys in it (a
//    Latin text on a Russian desk switches once there and once back), and
//    the user's group is locked again before the first key it needs and at
//    the end of every text (Flush), whatever ended it.
//  - The user may switch the layout while a text is being typed in another
//    group (a binding can wait up to a second for the focused window). Their
//    lock is told from ours by the request number its notice carries: the
//    keys that follow are mapped in their group, or ours is locked again
//    before them, and their group is the one restored at the end. That
//    restore looks at the group with the server grabbed, so no other
//    client's switch can slip in between.
//  - Each key in use gets a virtual key: Windows' own code where there is a
//    natural one (letters, digits, space, Return, Tab, Backspace, Escape,
//    Shift, Caps Lock, and right Alt for the key that holds level three),
//    otherwise a free code; KeybdEvent maps it back to the X keycode.
//  - TypeCharacter types a character on a level of an empty keycode bound
//    to it for a while (spare_keys.h), holding Shift and the level-three key
//    as the level needs; the data separators too (GS as keysym 0x100001D),
//    which a terminal receives as the byte.
//  - GetKeyState(VK_CAPITAL) has bit 0 set while XKB's locked modifiers
//    include Lock.
//
// The tables are built from XKB when the service starts and rebuilt at the
// start of a text whenever the server has announced a new keymap or another
// group (not for the bindings of our own spare keys, nor for our own group
// changes). The Caps Lock state, too, comes from XKB's notices, so typing a
// text costs no round trip to the server unless Caps Lock had to be toggled,
// a spare key bound, or the text ended in another group than the user's.
#pragma once

#include <mutex>

#include "keyboard/keyboard.h"
#include "keyboard/x11/deferred_flush.h"
#include "keyboard/x11/key_table.h"
#include "keyboard/x11/spare_keys.h"
#include "keyboard/x11/x_display.h"
#include "keyboard/x11/xkb_watch.h"

namespace keyboard::x11 {

class X11Keys final : public KeyService {
 public:
  // Connects to the display that DISPLAY names. Throws Exception when there
  // is no display, or the server lacks XTEST or XKEYBOARD.
  X11Keys();
  // Puts the user's group back if a text was left in another.
  ~X11Keys() override;

  int16_t GetKeyState(uint8_t virtual_key) override;
  void BeginText() override;
  int16_t VkKeyScanEx(char32_t character) override;
  std::vector<uint8_t> AltGrKeys() override;
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override;
  void TypeCharacter(char32_t character) override;
  // On a spare key bound to its Unicode keysym, as any character without a key.
  bool TypesDataSeparators() override { return true; }
  void Flush() override;

 private:
  // With mutex_ held.
  void ReadLayout();
  // Queues a lock of `group` if the keys do not go under it already.
  void LockGroup(unsigned group);
  // Takes the group that the user has locked meanwhile, if they did.
  void FollowUsersGroup();
  // Locks the user's group again at the end of a text, unless the user has
  // chosen another since: a round trip.
  void RestoreUsersGroup();

  std::mutex mutex_;  // the connection is shared with the helper threads
  DisplayPtr display_;
  XkbWatch watch_;
  std::vector<KeyTable> tables_;  // by group
  unsigned user_group_ = 0;       // the group the user has chosen
  unsigned typing_group_ = 0;     // the group the queued key events go under
  unsigned wanted_group_ = 0;     // the group the last mapped character needs
  bool in_text_ = false;          // between BeginText() and Flush()
  bool caps_lock_sent_ = false;   // a Caps Lock event since the last Query()
  SpareKeys spare_;               // puts its keys back before the connection closes
  DeferredFlush flush_;           // last: stops first
};

}  // namespace keyboard::x11
