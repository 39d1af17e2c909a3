#include "keyboard/desktop/desktop_keys.h"

#include <cstdlib>

#include "keyboard/desktop/fallback_keys.h"
#include "keyboard/desktop/noticed_keys.h"
#include "keyboard/gnome/gnome_keys.h"
#include "keyboard/kwin/fake_input_keys.h"
#include "keyboard/portal/portal_keys.h"
#include "keyboard/wayland/virtual_keyboard_keys.h"
#include "keyboard/x11/x11_keys.h"

namespace keyboard::desktop {
namespace {

// Short: the status line has room for about seventy characters.
constexpr char kWhy[] = "Wayland без виртуальной клавиатуры";
// KWin offers its fake input only to a program installed with its desktop
// entry (run from elsewhere, or refused): the portal types what it can.
constexpr char kNoFakeInput[] =
    "KWin не дал прямой ввод: через портал, часть символов не набирается";

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<KeyService> CreateDesktopKeyService() {
  if (!IsSet("WAYLAND_DISPLAY")) return std::make_unique<x11::X11Keys>();
  if (auto keys = wayland::VirtualKeyboardKeys::Connect()) return keys;
  // KDE Plasma: KWin's own fake input, where it grants it.
  if (auto keys = kwin::FakeInputKeys::Connect()) return keys;
  // GNOME Shell: mutter's own keys and an input method, with no question.
  if (auto keys = gnome::GnomeKeys::Connect()) return keys;
  // GNOME and KDE Plasma: their remote-desktop portal.
  if (auto keys = portal::PortalKeys::Connect()) {
    if (!kwin::KwinSession()) return keys;
    return std::make_unique<FallbackKeys>(std::move(keys), kNoFakeInput);
  }
  // A Wayland desktop that lets no client type: its X11 windows (XWayland)
  // still take XTest's keys.
  std::unique_ptr<KeyService> xtest;
  try {
    if (IsSet("DISPLAY")) xtest = std::make_unique<x11::X11Keys>();
  } catch (...) {
  }
  if (xtest) {
    return std::make_unique<NoticedKeys>(std::move(xtest),
                                         std::string("Ввод только в окна X11: ") + kWhy);
  }
  return std::make_unique<NoticedKeys>(nullptr,
                                       std::string("Ввод невозможен: ") + kWhy + ", X11 нет");
}

}  // namespace keyboard::desktop
