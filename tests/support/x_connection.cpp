/*
 * Ties an Xlib connection to a unique_ptr, so that leaving a scope by return or exception closes
 * it.
 */
#include "tests/support/x_connection.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace test_support {

void XConnectionCloser::operator()(_XDisplay* display) const {
  XCloseDisplay(display);
}

XConnection ConnectToDisplay(const std::string& display_name) {
  XConnection display(XOpenDisplay(display_name.c_str()));
  // A null pointer never reaches the closer, so throwing here closes nothing.
  if (!display) throw std::runtime_error("cannot connect to display " + display_name);
  return display;
}

}  // namespace test_support
