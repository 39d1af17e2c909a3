#include "keyboard/desktop/desktop_keys.h"

#include <cstdlib>

#include "keyboard/desktop/noticed_keys.h"
#include "keyboard/wayland/virtual_keyboard_keys.h"
#include "keyboard/x11/x11_keys.h"

namespace keyboard::desktop {
namespace {

constexpr char kWhy[] =
    "рабочий стол Wayland не даёт программам вводить текст в свои окна (нет ни "
    "виртуальной клавиатуры, ни портала удалённого рабочего стола)";

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<KeyService> CreateDesktopKeyService() {
  if (!IsSet("WAYLAND_DISPLAY")) return std::make_unique<x11::X11Keys>();
  if (auto keys = wayland::VirtualKeyboardKeys::Connect()) return keys;
  // A Wayland desktop that lets no client type: its X11 windows (XWayland)
  // still take XTest's keys.
  std::unique_ptr<KeyService> xtest;
  try {
    if (IsSet("DISPLAY")) xtest = std::make_unique<x11::X11Keys>();
  } catch (...) {
  }
  if (xtest) {
    return std::make_unique<NoticedKeys>(std::move(xtest),
                                         std::string("Ввод доходит только до окон X11: ") + kWhy);
  }
  return std::make_unique<NoticedKeys>(
      nullptr, std::string("Ввод текста невозможен: ") + kWhy + ", а X11 нет");
}

}  // namespace keyboard::desktop
