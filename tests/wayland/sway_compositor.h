// A headless sway for the Wayland typing tests, started and ended by the
// test like the Xvfb servers of the X11 ones. sway refuses to run as root,
// so it runs as nobody in a private folder (its runtime folder, its
// configuration); clients may run as root: they connect to its socket.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/wayland/compositor.h"
#include "tools/demo/child_process.h"

namespace wayland_test {

class SwayCompositor final : public Compositor {
 public:
  SwayCompositor();
  ~SwayCompositor() override;
  SwayCompositor(const SwayCompositor&) = delete;
  SwayCompositor& operator=(const SwayCompositor&) = delete;

  // What a client needs to find it: "NAME=value" entries, with DISPLAY
  // removed, so that nothing can reach an X server instead.
  std::vector<std::string> ClientEnvironment() const override;
  // Runs swaymsg with `arguments`; its output. Throws when it fails.
  std::string Message(const std::vector<std::string>& arguments) const;
  // Waits until a window with this title exists; false after `limit`.
  bool WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const override;
  // Gives the window with this title the focus.
  void Focus(const std::string& title) const override;
  // A virtual keyboard of its own (UserKeyboard).
  std::unique_ptr<DesktopKeyboard> MakeUserKeyboard() const override;
  // The seat's keyboard layouts ("us", "ru,us"), as a user sets them.
  void SetLayouts(const std::string& layouts) const;
  // The folder for logs and other files of the test (readable by nobody).
  const std::string& Folder() const override { return folder_; }
  // Ends sway, as a crash would end it for its clients.
  void Stop();
  // After Stop: a fresh sway in the same runtime folder, at the same socket
  // name.
  void Start();

 private:
  std::string folder_;
  std::string runtime_;
  std::string ipc_socket_;
  std::optional<demo::ChildProcess> sway_;
};

}  // namespace wayland_test
