// Types characters that no key of the layout produces, on keycodes the
// keymap leaves empty: such a keycode is bound to the characters' keysyms,
// one on each of its levels (spare_levels.h), while they are needed and put
// back to nothing afterwards. A binding is a level of a key.
//
// Clients read the keymap lazily: after a mapping notice they fetch it when
// they next translate a key event, not when the notice comes. So a binding
// must not change while a client may still have to translate an event
// typed under it, or that client would read the key as whatever the keycode
// means by then. Hence:
//  - a binding is made before its key is pressed, on the same connection, so
//    every client gets the notice before the key event; and the key of a new
//    binding is only pressed once the focused window has caught up with the
//    notice (focus_ping.h), for clients that read notices on another
//    connection than their key events (Chromium);
//  - a character that is still bound is typed again on its key, with no
//    change to the keymap at all; a new binding on a free level of a key
//    leaves the key's other levels as they were, so events typed on them
//    read the same under it;
//  - a level is rebound to another character only when its last event went
//    out at least kReuseAfter ago (the least recently used level first), and
//    a key put back to nothing once typing has left it alone for
//    kRestoreAfter, by a helper thread;
//  - binding and put-back happen with the server grabbed and only when the
//    key is still empty or carries only our keysyms, so a keymap loaded meanwhile,
//    or another program's binding of the same keycode, is left alone.
#pragma once

#include <array>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "keyboard/x11/focus_ping.h"
#include "keyboard/x11/spare_levels.h"
#include "keyboard/x11/x_display.h"

namespace keyboard::x11 {

class SpareKeys {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kReuseAfter{500};
  static constexpr std::chrono::milliseconds kRestoreAfter{2000};
  // How long a new binding waits for the focused window (focus_ping.h).
  static constexpr std::chrono::milliseconds kPingTimeout{1000};

  // `display_mutex` guards every use of `display`, by the owner and by the
  // helper thread alike.
  SpareKeys(std::mutex& display_mutex, _XDisplay* display);
  // Puts every binding back and stops the helper thread.
  ~SpareKeys();
  SpareKeys(const SpareKeys&) = delete;
  SpareKeys& operator=(const SpareKeys&) = delete;

  // The rest is called with `display_mutex` held.

  // Takes the empty keycodes of a new keymap. A binding of ours that the
  // keymap still shows stays in use; others are forgotten.
  void SetPool(const std::vector<unsigned>& spare_keycodes);
  // Every keycode this class binds, bound or not.
  std::bitset<256> Keycodes() const;
  // Queues a press and a release that type the character (with the
  // modifier keys of its level held), binding a level of a key for it first
  // if needed; may wait (with `lock` released) until a level may be
  // rebound. Types nothing when the keymap has no empty keycode. True when
  // it waited (for a key, or for the focused window to read a binding):
  // the keyboard's state may have changed meanwhile.
  bool Type(char32_t character, std::unique_lock<std::mutex>& lock);
  // Tells that the queued events have gone out to the server.
  void Sent();

 private:
  struct Level {
    char32_t character = 0;  // 0: not bound
    Clock::time_point last_sent{};
    bool queued = false;  // events queued and not yet sent
  };
  struct Key {
    unsigned keycode = 0;
    std::array<Level, SpareLevels::kMaxLevels> levels{};
    bool Bound() const;
    bool Queued() const;
    Clock::time_point LastSent() const;
  };
  struct Slot {
    Key* key = nullptr;
    unsigned level = 0;
    Level& operator*() const { return key->levels[level]; }
    Level* operator->() const { return &key->levels[level]; }
  };

  // Sets `waited` when it waits. No key: empty slot.
  Slot Choose(char32_t character, std::unique_lock<std::mutex>& lock, bool& waited);
  // False when another program holds the key.
  bool Bind(Slot slot, char32_t character);
  // The keysyms the key carries now, one by level.
  SpareLevels::Keysyms KeysymsOf(const Key& key) const;
  // Whether the key's keysyms (by a round trip) are ours or none.
  bool Ours(const Key& key);
  // Whether the key carries every keysym we bound to it, and no other.
  bool StillBound(const Key& key);
  void Restore(Key& key);
  void Run();

  std::mutex& mutex_;
  _XDisplay* display_;
  std::unique_ptr<SpareLevels> levels_;  // of the keymap in effect
  std::vector<Key> keys_;
  FocusPing focus_ping_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace keyboard::x11
