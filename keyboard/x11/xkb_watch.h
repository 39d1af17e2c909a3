// Follows the keyboard state that typing depends on, from the notices the X
// keyboard extension sends, so that asking costs no round trip to the server.
#pragma once

#include <bitset>
#include <deque>
#include <optional>

#include "keyboard/x11/x_display.h"

namespace keyboard::x11 {

class XkbWatch {
 public:
  // Asks for notices of a new keyboard or keymap, of another active group and
  // of changes to the locked modifiers, and reads the state once. Throws
  // Exception when the server has no XKEYBOARD extension.
  explicit XkbWatch(_XDisplay* display);

  // Takes the notices that have arrived so far, without waiting.
  void Poll();
  // Reads the state from the server (a round trip): needed when this
  // connection has itself sent something that changes it, as the notice of
  // that change may not have arrived yet.
  void Query();

  // Keycodes whose keysyms this connection binds itself: a keymap notice
  // that touches nothing else is no new layout.
  void SetOwnKeycodes(const std::bitset<256>& keycodes) { own_keycodes_ = keycodes; }

  // Tells that this connection is about to queue a lock of `group`. A group
  // notice is then told from one of another client (the user's switch) by
  // the request number it carries: whatever our last lock before that
  // number set, the notice's group is someone else's choice when it differs.
  void OwnGroupChange(unsigned group);

  // Whether the keymap changed since the last call.
  bool TakeLayoutChange();
  // The group in effect once the server has carried out our locks so far,
  // as of the last Poll() or Query().
  unsigned Group() const { return own_locks_.empty() ? group_ : own_locks_.back().group; }
  // The group that another client locked since the last call, if one did.
  std::optional<unsigned> TakeForeignGroup();
  // Caps Lock locked (toggled on), as of the last Poll() or Query().
  bool CapsLockLocked() const { return caps_lock_locked_; }

 private:
  // A group notice that carries request number `serial`.
  void Noticed(unsigned long serial, unsigned group);

  _XDisplay* display_;
  int event_base_ = 0;
  bool layout_changed_ = false;
  bool caps_lock_locked_ = false;
  struct OwnLock {
    unsigned long serial;  // its request number
    unsigned group;
  };

  unsigned group_ = 0;             // as of the last notice or Query()
  std::deque<OwnLock> own_locks_;  // sent since then
  std::optional<unsigned> foreign_group_;
  unsigned long query_serial_ = 0;  // request number of the last Query()
  std::bitset<256> own_keycodes_;
};

}  // namespace keyboard::x11
