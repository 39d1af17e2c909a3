// The toolkit's own connection to the X server, told less about the keyboard.
//
// GDK asks the X keyboard extension for a notice at every change of the
// modifiers, Shift included. The program types on the main thread, the same
// thread that reads those notices, so while it types a long upper-case
// stream (Shift down and up around every letter) two notices per letter
// pile up, in the server and then in GDK's queue, far faster than the few
// moments between two hand-offs can read them: clicks and close requests
// queue behind them for minutes and memory grows by the gigabyte. The
// program's windows need no notice of Shift (their key events carry their
// own modifier state), so GDK is told only of what still matters to it: a
// new layout group and the locks (Caps Lock, Num Lock).
#pragma once

#include <gtk/gtk.h>

namespace lcl::gtk {

// Narrows GDK's keyboard-state notices on `display` to group and lock
// changes. Does nothing on a display that is not X11 or has no XKEYBOARD.
void NarrowModifierNotices(GdkDisplay* display);

}  // namespace lcl::gtk
