// An owned connection to the X server.
#pragma once

#include <memory>

// Xlib's display type, declared here so that headers including this one do
// not bring in Xlib's macros (None, Bool, True...), which clash with others.
struct _XDisplay;

namespace keyboard::x11 {

struct DisplayCloser {
  void operator()(_XDisplay* display) const;
};
using DisplayPtr = std::unique_ptr<_XDisplay, DisplayCloser>;

// Connects to the display that DISPLAY names. Throws Exception when there is
// none or the server refuses.
DisplayPtr OpenDisplay();

}  // namespace keyboard::x11
