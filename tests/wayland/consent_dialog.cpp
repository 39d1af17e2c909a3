#include "tests/wayland/consent_dialog.h"

#include <algorithm>
#include <stdexcept>

#include "tests/wayland/client_kit.h"

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

constexpr char kPortal[] = "xdg-desktop-portal-gnome";
// GNOME's portal 43 and 48 word them the same, in sentence and in title
// case.
const char* const kTitles[] = {"Remote desktop", "Remote Desktop"};
constexpr uint32_t kKeyS = 's';

// The switch row: a list item on GNOME's portal 43, a check box (the row
// itself, which has the focus) on 48.
bool IsSwitchRow(const AccessibleNode& node) {
  return (node.role == "list item" || node.role == "check box") &&
         (node.name == "Allow remote interaction" || node.name == "Allow Remote Interaction");
}

// Share stays disabled until remote interaction is allowed. GTK 4 names it
// by its mnemonic text and its label ("_Share Share").
bool ShareEnabled(const AccessibleWindow& dialog) {
  for (const AccessibleNode& node : dialog.nodes) {
    if (node.role == "push button" && node.name.find("Share") != std::string::npos) {
      return node.Has(ATSPI_STATE_SENSITIVE);
    }
  }
  return false;
}

constexpr int kTries = 3;

}  // namespace

std::optional<AccessibleWindow> ConsentDialog::Read() const {
  for (const char* title : kTitles) {
    std::optional<AccessibleWindow> dialog = desktop_.Window(kPortal, title);
    if (dialog) return dialog;
  }
  return std::nullopt;
}

bool ConsentDialog::WaitFor(const std::function<bool(const AccessibleWindow&)>& ready,
                            std::chrono::milliseconds limit) const {
  return WaitUntil(
      [&] {
        const std::optional<AccessibleWindow> dialog = Read();
        return dialog && ready(*dialog);
      },
      limit);
}

bool ConsentDialog::Shown() const {
  return Read().has_value();
}

void ConsentDialog::WaitUntilFocused(std::chrono::milliseconds limit) const {
  // Keys reach the dialog once mutter has activated it and the switch row
  // has GTK's focus.
  const auto ready = [](const AccessibleWindow& dialog) {
    const auto row = std::find_if(dialog.nodes.begin(), dialog.nodes.end(), IsSwitchRow);
    return dialog.nodes.front().Has(ATSPI_STATE_ACTIVE) && row != dialog.nodes.end() &&
           row->Has(ATSPI_STATE_FOCUSED);
  };
  if (!WaitFor(ready, limit)) {
    throw std::runtime_error("the consent dialog did not come up with the keyboard focus");
  }
}

void ConsentDialog::PressUntilGone(void (*press)(MutterKeyboard&), const char* what) {
  for (int i = 0; i < kTries; ++i) {
    press(keyboard_);
    if (WaitUntil([&] { return !Shown(); }, 3s)) return;
  }
  throw std::runtime_error(std::string("the consent dialog stayed after ") + what);
}

void ConsentDialog::Accept(std::chrono::milliseconds limit) {
  WaitUntilFocused(limit);
  // Space toggles the switch: it is pressed again only while Share shows
  // that the last press did not arrive.
  bool enabled = false;
  for (int i = 0; i < kTries && !enabled; ++i) {
    keyboard_.Space();
    enabled = WaitFor(ShareEnabled, 2s);
  }
  if (!enabled) throw std::runtime_error("Share did not become enabled");
  PressUntilGone([](MutterKeyboard& keyboard) { keyboard.AltTap(kKeyS); }, "Alt+S");
}

void ConsentDialog::Refuse(std::chrono::milliseconds limit) {
  WaitUntilFocused(limit);
  PressUntilGone([](MutterKeyboard& keyboard) { keyboard.Escape(); }, "Escape");
}

}  // namespace wayland_test
