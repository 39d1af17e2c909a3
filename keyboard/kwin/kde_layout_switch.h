// Switching KWin's active layout through KDE's keyboard-layout service
// (org.kde.keyboard; portal/kde_layouts.h reads it). KWin answers the call
// once the switch is made: keys it handles after the answer go under the
// new layout.
#pragma once

#include <gio/gio.h>

#include <cstdint>

namespace keyboard::kwin {

// False when the service did not switch or did not answer.
bool SetKdeLayout(GDBusConnection& bus, uint32_t layout);

}  // namespace keyboard::kwin
