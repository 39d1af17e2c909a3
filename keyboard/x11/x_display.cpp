#include "keyboard/x11/x_display.h"

#include "lcl/sysutils.h"

namespace keyboard::x11 {

void DisplayCloser::operator()(Display* display) const {
  // The connection is closed when the program ends. If the server has gone
  // first (the session ended, a test's server was stopped), Xlib's default
  // would exit(1) from inside XCloseDisplay and turn a clean end into a
  // failure; a dead connection has nothing left to lose, so just go on.
  XSetIOErrorExitHandler(
      display, [](Display*, void*) {}, nullptr);
  XCloseDisplay(display);
}

DisplayPtr OpenDisplay() {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display)
    throw Exception("Cannot type: no X display (DISPLAY is not set or the server refuses)");
  return display;
}

}  // namespace keyboard::x11
