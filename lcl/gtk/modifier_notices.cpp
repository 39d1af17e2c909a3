#include "lcl/gtk/modifier_notices.h"

#include <X11/XKBlib.h>
#include <gdk/gdkx.h>

namespace lcl::gtk {

void NarrowModifierNotices(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  int opcode = 0;
  int event_base = 0;
  int error_base = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  if (!XkbQueryExtension(xdisplay, &opcode, &event_base, &error_base, &major, &minor)) return;
  // Replaces the details GDK chose for every state component: of all
  // changes, only those of the group and of the locked modifiers are sent.
  const unsigned long wanted = XkbGroupStateMask | XkbModifierLockMask;
  XkbSelectEventDetails(xdisplay, XkbUseCoreKbd, XkbStateNotify, XkbAllStateComponentsMask, wanted);
  XFlush(xdisplay);
}

}  // namespace lcl::gtk
