// Another X client changing the keymap, as programs like xdotool do.
#pragma once

#include <string>

struct _XDisplay;

namespace keyboard_test {

// Binds the highest keycode that carries no keysym to `keysym` and returns
// it; 0 when there is none.
unsigned BindHighestEmptyKeycode(const std::string& display_name, unsigned long keysym);
// The first keysym of the keycode.
unsigned long FirstKeysym(const std::string& display_name, unsigned keycode);
// Leaves the keycode without keysyms.
void Unbind(const std::string& display_name, unsigned keycode);

// The window that has the keyboard focus.
unsigned long FocusWindow(const std::string& display_name);
// A window of `display`'s inside `parent`, shown and given the focus.
unsigned long FocusedChild(_XDisplay* display, unsigned long parent);
// Moves `window` to the root window and gives it the focus again.
void MoveToRootWithFocus(_XDisplay* display, unsigned long window);
void DestroyWindow(_XDisplay* display, unsigned long window);

}  // namespace keyboard_test
