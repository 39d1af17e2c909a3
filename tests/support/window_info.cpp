/*
 * Works on a window through a connection that the caller owns and keeps open, with one server
 * round trip or more per function.
 */
#include "tests/support/window_info.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test_support {

WindowGeometry GeometryOf(Display* display, XWindowId window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  WindowGeometry geometry;
  geometry.width = attributes.width;
  geometry.height = attributes.height;
  Window child = 0;
  // The attributes give x and y relative to the parent, which may be a window manager's frame, so
  // the window's own corner (0, 0) is translated to the root: 4 inside a frame at 100 reads as
  // 104.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &geometry.x, &geometry.y,
                        &child);
  return geometry;
}

SizeLimits SizeLimitsOf(Display* display, XWindowId window) {
  XSizeHints hints{};
  long supplied = 0;
  SizeLimits limits;
  if (!XGetWMNormalHints(display, window, &hints, &supplied)) return limits;
  // Each pair counts only when its flag is set; otherwise the -1 defaults stay.
  if (hints.flags & PMinSize) {
    limits.min_width = hints.min_width;
    limits.min_height = hints.min_height;
  }
  if (hints.flags & PMaxSize) {
    limits.max_width = hints.max_width;
    limits.max_height = hints.max_height;
  }
  return limits;
}

void AskToClose(Display* display, XWindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty mask the event goes to the client that created the window.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

}  // namespace test_support
