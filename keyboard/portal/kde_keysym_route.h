// What KDE Plasma 5.27 makes of a keysym sent through the remote-desktop
// portal. Its portal backend turns the keysym into a key on a keymap it
// holds (the seat's, as the compositor gives it to every client) and never
// follows the layout switches: it looks on the keymap's first layout, for
// the lowest keycode and then the lowest level that carries the keysym, and
// sends that key with Shift for level 2 or Right Alt for level 3 (a higher
// level goes with no modifier at all). KWin then types the key on the
// layout active at that moment. So a keysym arrives as itself only when
// the active layout gives that key, with those modifiers, the same keysym:
// on ru,us a Latin letter is found nowhere on ru and is dropped, on us,ru
// with ru active it is typed as a Cyrillic letter, on de,us with us active
// `y` comes out as `z`. And only keys of the main typing block are taken:
// Chromium drops a character on another key (`€` on KEY_EURO of the US
// layout).
#pragma once

#include <xkbcommon/xkbcommon.h>

namespace keyboard::portal {

// Whether `keysym` reaches the window as itself with `active` the
// compositor's layout. The keymap is the seat's; Caps Lock is taken as off.
bool KdeTypesAsItself(xkb_keymap* keymap, xkb_layout_index_t active, xkb_keysym_t keysym);

}  // namespace keyboard::portal
