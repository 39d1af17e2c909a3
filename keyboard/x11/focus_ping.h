// Waits until the window that has the keyboard focus has caught up with the
// X server, by the window manager's ping (_NET_WM_PING): the answer comes
// once the window's program has read what was sent to it before.
//
// A program that reads the keymap's notices on a connection other than its
// key events (Chromium, and every Electron program: their keys come through
// one connection, GTK's keymap hears of changes on another) translates a key
// under whatever keymap its GTK connection has read so far. Both of its
// connections are served by one loop, which handles every connection that
// has something to read whenever it wakes. So once that program has answered
// a ping sent after a mapping notice was on its way, it has woken after the
// notice came, and read it: a key sent after the answer is translated under
// the new binding, however busy the program is.
#pragma once

#include <chrono>
#include <cstdint>

#include "keyboard/x11/x_display.h"

namespace keyboard::x11 {

class FocusPing {
 public:
  // Opens a connection of its own: the answers come as events to the root
  // window, which the typing connection does not want.
  FocusPing();

  // Pings the top-level window that holds the focus, if it takes pings, and
  // waits for its answer, `timeout` at most (a program that hangs gets its
  // keys anyway, late).
  void Wait(std::chrono::milliseconds timeout);

 private:
  // The window to ping for `focus`: the focus window or one of its parents
  // that lists _NET_WM_PING in WM_PROTOCOLS; 0 when none does. Looked up
  // again unless a target was found for the same focus window last time.
  unsigned long PingWindow(unsigned long focus);

  DisplayPtr display_;
  unsigned long wm_protocols_ = 0;  // atoms
  unsigned long net_wm_ping_ = 0;
  unsigned long last_focus_ = 0;  // the focus window the cached answer is for
  unsigned long last_target_ = 0;
  uint32_t stamp_ = 0;  // tells our answers from others'
};

}  // namespace keyboard::x11
