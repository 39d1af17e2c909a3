// Drives the windows of other programs on an X display from outside, as a
// user with mouse and keyboard (through the XTEST extension) and a window
// manager (focus, close requests) would. No window manager runs on the
// private servers this is meant for, so this plays its part.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "tests/support/window_info.h"

// Xlib's display type, declared here so that this header does not bring in
// Xlib's macros (None, Bool, True...), which clash with gtest and others.
struct _XDisplay;

namespace demo {

using WindowId = test_support::XWindowId;

using Geometry = test_support::WindowGeometry;
using test_support::SizeLimits;

class RemoteDisplay {
 public:
  // Throws std::runtime_error when the display cannot be reached.
  explicit RemoteDisplay(const std::string& display_name);

  // A mapped top-level window whose title (_NET_WM_NAME, else WM_NAME) is
  // `title`, once there is one; 0 when `limit` passed first.
  WindowId WaitForWindow(std::string_view title, std::chrono::milliseconds limit);
  // Whether a mapped top-level window has this title now.
  bool HasWindow(std::string_view title);

  Geometry GeometryOf(WindowId window);
  SizeLimits SizeLimitsOf(WindowId window);

  // Gives the window the keyboard focus, as a window manager does when the
  // user clicks into a window.
  void Focus(WindowId window);
  // Moves the pointer to (x, y) of the window's client area and clicks the
  // left button.
  void Click(WindowId window, int x, int y);
  // Types printable ASCII text key by key, with Shift where the keyboard
  // layout needs it. Throws for a character the layout has no key for.
  void Type(std::string_view text);
  // Asks the window to close, as a window manager's close button does
  // (WM_DELETE_WINDOW).
  void AskToClose(WindowId window);
  // Destroys the window, as `xdotool windowclose` does: no asking.
  void Destroy(WindowId window);
  // Saves what the window shows as a PNG file (needs xwd and ImageMagick's
  // convert). Throws when that fails.
  void SavePng(WindowId window, const std::string& path);

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const;
  };
  std::string name_;
  std::unique_ptr<_XDisplay, DisplayCloser> display_;
};

}  // namespace demo
