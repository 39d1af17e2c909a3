// The application icon, compiled into the program.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "lcl/gtk/gobject_ptr.h"

namespace lcl::gtk {

inline constexpr int kIconSize = 32;

// The 32 x 32 RGBA pixels, rows top to bottom.
const unsigned char* ApplicationIconPixels();
GObjectPtr<GdkPixbuf> LoadApplicationIcon();

}  // namespace lcl::gtk
