// The keys whose place is the same on every layout, as Linux input event
// codes (evdev): the Wayland ways in that take such codes (the virtual
// keyboard with its own keymap, mutter's remote-desktop keys) type the
// typing routines' control keys on them.
#pragma once

#include <cstdint>
#include <optional>

#include "keyboard/keyboard.h"

namespace keyboard {

inline constexpr uint32_t kEscapeCode = 1, kBackspaceCode = 14, kTabCode = 15, kReturnCode = 28,
                          kShiftCode = 42, kCapsLockCode = 58;

// The evdev code of a control key's virtual key (keyboard.h); nothing for
// any other virtual key. Caps Lock is not among them: only a service that
// reads the seat's Caps Lock presses it.
constexpr std::optional<uint32_t> ControlKeyCode(uint8_t virtual_key) {
  switch (virtual_key) {
    case kVkEscape:
      return kEscapeCode;
    case kVkBack:
      return kBackspaceCode;
    case kVkTab:
      return kTabCode;
    case kVkReturn:
      return kReturnCode;
    case kVkShift:
      return kShiftCode;
    default:
      return std::nullopt;
  }
}

}  // namespace keyboard
