// Modal message boxes.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "lcl/widgetset.h"

namespace lcl::gtk {

// Shows a modal box over `parent` (may be null) and returns once the user
// has dismissed it.
MessageResult RunMessageBox(GtkWindow* parent, const std::string& text, const std::string& caption,
                            MessageKind kind, MessageButtons buttons);

}  // namespace lcl::gtk
