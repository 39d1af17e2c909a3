// What the X keyboard extension tells about the active keyboard layout.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "keyboard/x11/key_table.h"

namespace keyboard::x11 {

// What every key produces in the active group (layout) of the core keyboard,
// plain, with Shift, with AltGr (level three) and with both.
std::vector<KeyLevel> ReadActiveLayout(Display* display);

// Whether Caps Lock is locked (toggled on). A round trip to the server.
bool CapsLockLocked(Display* display);

// Notices changes of the layout: a new keyboard or keymap, or another group
// made active. Throws Exception when the server has no XKEYBOARD extension.
class LayoutWatch {
 public:
  explicit LayoutWatch(Display* display);
  // Takes the notices that have arrived so far, without waiting; true when
  // any of them tells of a change since the last call.
  bool Changed();

 private:
  Display* display_;
  int event_base_ = 0;
};

}  // namespace keyboard::x11
