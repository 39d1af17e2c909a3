#include "keyboard/x11/x_display.h"

#include <X11/Xlib.h>

#include "lcl/sysutils.h"

namespace keyboard::x11 {

void DisplayCloser::operator()(Display* display) const {
  // The connection is closed when the program ends. If the server has gone
  // first (the session ended, a test's server was stopped), Xlib's default
  // I/O error handler would exit(1) from inside XCloseDisplay and turn a
  // clean end into a failure. A dead connection has nothing left to lose, so
  // for the close only, Xlib's error path is allowed to return (the exit
  // handler is this connection's own; the I/O error handler is process-wide
  // and put back at once).
  XSetIOErrorExitHandler(
      display, [](Display*, void*) {}, nullptr);
  const XIOErrorHandler previous = XSetIOErrorHandler([](Display*) { return 0; });
  XCloseDisplay(display);
  XSetIOErrorHandler(previous);
}

DisplayPtr OpenDisplay() {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display)
    throw Exception(
        "Невозможно вводить текст: нет дисплея X (DISPLAY не задан или сервер не принимает)");
  return display;
}

}  // namespace keyboard::x11
