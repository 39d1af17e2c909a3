// What the X keyboard extension tells about the active keyboard layout.
#pragma once

#include <vector>

#include "keyboard/x11/key_table.h"
#include "keyboard/x11/x_display.h"

namespace keyboard::x11 {

// What every key produces in the active group (layout) of the core keyboard,
// plain, with Shift, with AltGr (level three) and with both.
std::vector<KeyLevel> ReadActiveLayout(_XDisplay* display);

// Whether Caps Lock is locked (toggled on). A round trip to the server.
bool CapsLockLocked(_XDisplay* display);

// Notices changes of the layout: a new keyboard or keymap, or another group
// made active. Throws Exception when the server has no XKEYBOARD extension.
class LayoutWatch {
 public:
  explicit LayoutWatch(_XDisplay* display);
  // Takes the notices that have arrived so far, without waiting; true when
  // any of them tells of a change since the last call.
  bool Changed();

 private:
  _XDisplay* display_;
  int event_base_ = 0;
};

}  // namespace keyboard::x11
