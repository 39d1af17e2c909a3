// GNOME's consent dialog for a remote-desktop portal session ("Remote
// desktop", from xdg-desktop-portal-gnome), answered as a user at the
// keyboard does: accepted with "Allow remote interaction" switched on
// (Space) and then Share (Alt+S), or refused with Escape. Each key goes only
// once the dialog shows it is ready for it, so the answer holds however slow
// the machine is.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "tests/wayland/accessible_desktop.h"
#include "tests/wayland/mutter_keyboard.h"

namespace wayland_test {

class ConsentDialog {
 public:
  ConsentDialog(const AccessibleDesktop& desktop, MutterKeyboard& keyboard)
      : desktop_(desktop), keyboard_(keyboard) {}

  // Whether the dialog is up now.
  bool Shown() const;
  // Waits up to `limit` for the dialog to come up with the keyboard focus,
  // then answers it. Throws when it does not come, or does not go.
  void Accept(std::chrono::milliseconds limit);
  void Refuse(std::chrono::milliseconds limit);

 private:
  // The dialog as it is now, under either portal version's title.
  std::optional<AccessibleWindow> Read() const;
  // Waits up to `limit` until the dialog is up and `ready` holds for it.
  bool WaitFor(const std::function<bool(const AccessibleWindow&)>& ready,
               std::chrono::milliseconds limit) const;
  void WaitUntilFocused(std::chrono::milliseconds limit) const;
  void PressUntilGone(void (*press)(MutterKeyboard&), const char* what);

  const AccessibleDesktop& desktop_;
  MutterKeyboard& keyboard_;
};

}  // namespace wayland_test
