// Another X client changing the keymap, as programs like xdotool do.
#pragma once

#include <string>

namespace keyboard_test {

// Binds the highest keycode that carries no keysym to `keysym` and returns
// it; 0 when there is none.
unsigned BindHighestEmptyKeycode(const std::string& display_name, unsigned long keysym);
// The first keysym of the keycode.
unsigned long FirstKeysym(const std::string& display_name, unsigned keycode);
// Leaves the keycode without keysyms.
void Unbind(const std::string& display_name, unsigned keycode);

}  // namespace keyboard_test
