// What a test reads of the windows on a desktop from outside, the way a
// screen reader does: the accessibility bus (AT-SPI), which GTK 3 and GTK 4
// programs join by themselves. On Wayland there is no other way to see
// another program's window, its controls and their texts.
#pragma once

#include <atspi/atspi.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wayland_test {

// One control as it was when read.
struct AccessibleNode {
  std::string role;  // "push button" (on every at-spi version), "label", "text"...
  std::string name;  // a button's or label's text, a window's title
  std::vector<AtspiStateType> states;

  bool Has(AtspiStateType state) const;
};

// A window and every control in it, in the order the tree gives them.
struct AccessibleWindow {
  std::vector<AccessibleNode> nodes;  // the window first

  const AccessibleNode* Find(const std::string& role, const std::string& name) const;
  bool HasLabel(const std::string& text) const;
};

class AccessibleDesktop {
 public:
  // Joins the accessibility bus of the session bus that this process's
  // DBUS_SESSION_BUS_ADDRESS names; one per process.
  AccessibleDesktop();
  ~AccessibleDesktop();
  AccessibleDesktop(const AccessibleDesktop&) = delete;
  AccessibleDesktop& operator=(const AccessibleDesktop&) = delete;

  // The top-level window of program `application` (its name on the bus, as
  // GLib's program name) whose title is `title`, read now; nothing when
  // there is none.
  std::optional<AccessibleWindow> Window(const std::string& application,
                                         const std::string& title) const;
  // Waits until that window is there and `ready` holds for it; the last
  // reading then, or nothing after `limit`.
  std::optional<AccessibleWindow> WaitForWindow(
      const std::string& application, const std::string& title,
      const std::function<bool(const AccessibleWindow&)>& ready,
      std::chrono::milliseconds limit) const;
  // Sets the text of the first text field after the label `label` in that
  // window, as an assistive tool may. False when there is none.
  bool SetTextAfterLabel(const std::string& application, const std::string& title,
                         const std::string& label, const std::string& text) const;
  // Presses the button `caption` in that window as an assistive tool does,
  // leaving the keyboard focus where it is. False when there is none.
  bool PressButton(const std::string& application, const std::string& title,
                   const std::string& caption) const;
};

}  // namespace wayland_test
