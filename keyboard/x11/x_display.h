// An owned connection to the X server.
#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace keyboard::x11 {

struct DisplayCloser {
  void operator()(Display* display) const;
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Connects to the display that DISPLAY names. Throws Exception when there is
// none or the server refuses.
DisplayPtr OpenDisplay();

}  // namespace keyboard::x11
