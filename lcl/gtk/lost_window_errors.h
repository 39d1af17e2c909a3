// Another X client may destroy the program's top-level window at any moment
// (xdotool windowclose, a window manager's kill). GDK learns of it from the
// destruction's notice, but requests it sent before, such as a frame being
// drawn, fail first, and GDK ends the process at the first X error that no
// error trap expected: the port would stay locked and the program would not
// end as a closed window does.
#pragma once

#include <gtk/gtk.h>

namespace lcl::gtk {

// From `window`'s realisation on, X errors that no error trap of GDK's
// expects are ignored, as most toolkits do, instead of ending the program.
// Does nothing off X11.
void LetWindowVanish(GtkWidget* window);

}  // namespace lcl::gtk
