// What the Wayland rigs need of a headless compositor, whichever it is: how
// clients find it, a folder for their files, its windows and their focus,
// and a user's keyboard at it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/wayland/program_window.h"

namespace wayland_test {

class Compositor {
 public:
  virtual ~Compositor() = default;

  // What a client needs to find it: "NAME=value" entries, with DISPLAY
  // removed, so that nothing can reach an X server instead.
  virtual std::vector<std::string> ClientEnvironment() const = 0;
  // The folder for logs and the clients' own files.
  virtual const std::string& Folder() const = 0;
  // Waits until a window whose title starts with `title` exists; false
  // after `limit`.
  virtual bool WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const = 0;
  // Gives the window whose title starts with `title` the focus.
  virtual void Focus(const std::string& title) const = 0;
  // A user's keyboard at it, for driving windows; this process's
  // environment already names the compositor.
  virtual std::unique_ptr<DesktopKeyboard> MakeUserKeyboard() const = 0;
};

}  // namespace wayland_test
