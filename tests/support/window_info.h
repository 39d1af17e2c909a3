// What a test or the demo reads of a top-level window from outside: where it
// is and which sizes it lets a window manager give it.
#pragma once

// Xlib's display type, declared here so that this header does not bring in
// Xlib's macros (None, Bool, True...), which clash with gtest and others.
struct _XDisplay;

namespace test_support {

using XWindowId = unsigned long;  // an X Window

struct WindowGeometry {
  int x = 0, y = 0;  // on the screen
  int width = 0, height = 0;
};
WindowGeometry GeometryOf(_XDisplay* display, XWindowId window);

// WM_NORMAL_HINTS; a size that was not given reads as -1.
struct SizeLimits {
  int min_width = -1, min_height = -1, max_width = -1, max_height = -1;
};
SizeLimits SizeLimitsOf(_XDisplay* display, XWindowId window);

// Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
void AskToClose(_XDisplay* display, XWindowId window);

}  // namespace test_support
