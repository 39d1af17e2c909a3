// A connection to KWin with its fake-input device (org_kde_kwin_fake_input),
// which presses keys of the seat by their evdev codes, and its key-state
// reader (org_kde_kwin_keystate), which tells whether Caps Lock is on.
//
// KWin offers both only to a program whose installed desktop entry names
// them in X-KDE-Wayland-Interfaces, found by the entry's Exec being this
// program's absolute path: to any other client the globals are simply not
// there. The keys go through KWin's own keyboard state, as a real keyboard's
// would: the active layout and Caps Lock apply to them.
#pragma once

#include <cstdint>
#include <memory>

#include "keyboard/wayland/request_pacer.h"
#include "keyboard/wayland/wayland_connection.h"

struct org_kde_kwin_fake_input;
struct org_kde_kwin_keystate;

namespace keyboard::kwin {

class FakeInputClient {
 public:
  // Nothing when no compositor answers at WAYLAND_DISPLAY, or it does not
  // offer this program its fake input. (The listeners hold its address: it
  // stays where it was made.)
  static std::unique_ptr<FakeInputClient> Connect();
  ~FakeInputClient();
  FakeInputClient(const FakeInputClient&) = delete;
  FakeInputClient& operator=(const FakeInputClient&) = delete;

  // A key pressed or released, queued; false when the connection has ended.
  bool Key(uint32_t evdev_code, bool press);
  // Sends what is queued without waiting; false when the connection has
  // ended.
  bool Send();
  // Sends what is queued and waits until KWin has handled it (a few seconds
  // at most): the keys before it have gone under the layout of their time.
  // False when no answer came.
  bool Sync();
  // Asks KWin for its key states; they have come once Sync returns.
  void FetchStates();
  // Whether Caps Lock was locked on at the last FetchStates; off when KWin
  // does not tell.
  bool CapsLockOn() const { return caps_lock_; }
  bool Lost() const { return connection_->Lost(); }

  // For the listener.
  void StateChanged(uint32_t key, uint32_t state);

 private:
  FakeInputClient() = default;

  std::unique_ptr<wayland::WaylandConnection> connection_;
  org_kde_kwin_fake_input* fake_input_ = nullptr;
  org_kde_kwin_keystate* keystate_ = nullptr;  // null where KWin does not offer it
  bool caps_lock_ = false;
  // KWin hands each key to the focused window at once, with a modifiers
  // event for every Shift and AltGr, and disconnects a window that falls a
  // socket's worth behind: a GTK entry on a loaded machine fell behind
  // Latin text at 8,000 requests a second. 4,000 is still twice the key
  // events a serial line at 9600 baud brings.
  wayland::RequestPacer pacer_{32};
};

}  // namespace keyboard::kwin
