/*
 * Combines the brightness of the directory's entries ending in `::capslock` into one answer.
 */
#include "keyboard/portal/lock_leds.h"

#include <fstream>
#include <string>
#include <system_error>

namespace keyboard::portal {

std::optional<bool> CapsLockLit(const std::filesystem::path& leds) {
  constexpr std::string_view kCapsLock = "::capslock";
  std::optional<bool> lit;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(leds, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(kCapsLock)) continue;
    int brightness = 0;
    if (!(std::ifstream(entry.path() / "brightness") >> brightness)) continue;
    // One readable LED at 0 gives false; a second at 1 turns that to true. Unreadable ones leave
    // `lit` as it was.
    lit = lit.value_or(false) || brightness > 0;
  }
  return lit;
}

}  // namespace keyboard::portal
