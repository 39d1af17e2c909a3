// Which keysyms a desktop's portal types as themselves: what differs between
// GNOME and KDE Plasma. Fixed at the start of each text from the seat's
// keymap (as every Wayland client gets it).
#pragma once

#include <gio/gio.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace keyboard::portal {

class KeysymCheck {
 public:
  virtual ~KeysymCheck() = default;
  // `keymap` is null where the seat's keymap could not be read.
  virtual void BeginText(xkb_keymap* keymap) = 0;
  virtual bool TypesAsItself(xkb_keysym_t keysym) const = 0;
  // Whether the layout the keysyms are typed on is known for this text.
  virtual bool LayoutKnown() const { return true; }
};

// GNOME types a keysym from its active layout and drops it without a word
// when that layout lacks it; nothing public says which layout is active,
// so a keysym on no layout of the seat is the one that can be told apart.
// Without a keymap every keysym is tried.
std::unique_ptr<KeysymCheck> GnomeKeysymCheck();

// KDE Plasma: only where the active layout (asked of `bus`, which must
// outlive the check) gives the portal's key for the keysym that same keysym
// (kde_keysym_route.h). Nothing when the active layout cannot be learnt.
std::unique_ptr<KeysymCheck> KdeKeysymCheck(GDBusConnection& bus);

}  // namespace keyboard::portal
