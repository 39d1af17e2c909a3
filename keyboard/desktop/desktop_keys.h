// Which key services a Linux desktop offers, found at start: the compositor's
// virtual keyboard on wlroots desktops, XTest on X11, the remote-desktop
// portal on GNOME and KDE, and where a Wayland desktop offers none of these,
// XTest into its X11 windows with a notice.
#pragma once

#include <memory>

#include "keyboard/keyboard.h"

namespace keyboard::desktop {

// Throws Exception when typing is impossible in a way the user must be told
// of at once (an X11 session whose server lacks XTEST).
std::unique_ptr<KeyService> CreateDesktopKeyService();

}  // namespace keyboard::desktop
