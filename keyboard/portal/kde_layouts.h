// KDE Plasma's keyboard-layout service on the session bus (org.kde.keyboard,
// which KWin offers): which of the seat keymap's layouts is active.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>

namespace keyboard::portal {

// Whether the session bus has the service: the desktop is KDE Plasma.
bool KdeLayoutsOffered(GDBusConnection& bus);
// The active layout's index in the seat keymap; nothing when the service
// does not answer.
std::optional<uint32_t> KdeActiveLayout(GDBusConnection& bus);

}  // namespace keyboard::portal
