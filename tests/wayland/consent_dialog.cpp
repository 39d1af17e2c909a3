#include "tests/wayland/consent_dialog.h"

#include <stdexcept>

#include "tests/wayland/client_kit.h"

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

constexpr char kPortal[] = "xdg-desktop-portal-gnome";
constexpr char kTitle[] = "Remote desktop";
constexpr char kSwitchRow[] = "Allow remote interaction";
constexpr uint32_t kKeyS = 's';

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

bool ConsentDialog::Shown() const {
  return desktop_.Window(kPortal, kTitle).has_value();
}

void ConsentDialog::WaitUntilFocused(std::chrono::milliseconds limit) const {
  // Keys reach the dialog once mutter has activated it and the switch row
  // has GTK's focus.
  const auto ready = [](const AccessibleWindow& dialog) {
    const AccessibleNode* row = dialog.Find("list item", kSwitchRow);
    return dialog.nodes.front().Has(ATSPI_STATE_ACTIVE) && row != nullptr &&
           row->Has(ATSPI_STATE_FOCUSED);
  };
  if (!desktop_.WaitForWindow(kPortal, kTitle, ready, limit)) {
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
    enabled = desktop_.WaitForWindow(kPortal, kTitle, ShareEnabled, 2s).has_value();
  }
  if (!enabled) throw std::runtime_error("Share did not become enabled");
  PressUntilGone([](MutterKeyboard& keyboard) { keyboard.AltTap(kKeyS); }, "Alt+S");
}

void ConsentDialog::Refuse(std::chrono::milliseconds limit) {
  WaitUntilFocused(limit);
  PressUntilGone([](MutterKeyboard& keyboard) { keyboard.Escape(); }, "Escape");
}

}  // namespace wayland_test
