// Periodic timers on GLib's default main context.
#pragma once

#include <functional>
#include <memory>

#include "lcl/widgetset.h"

namespace lcl::gtk {

std::unique_ptr<TimerPeer> CreateGlibTimer(std::function<void()> on_tick);

}  // namespace lcl::gtk
