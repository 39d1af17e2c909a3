// KDE Plasma's keyboard-layout service on the session bus (org.kde.keyboard,
// which KWin offers while the layout list has more than one layout): which
// of the seat keymap's layouts is active.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>

namespace keyboard::portal {

// Whether the session bus has KWin: the desktop is KDE Plasma.
bool KwinOffered(GDBusConnection& bus);
// The active layout's index in the seat keymap; nothing when the service
// does not answer.
std::optional<uint32_t> KdeActiveLayout(GDBusConnection& bus);

}  // namespace keyboard::portal
