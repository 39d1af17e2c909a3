// Caps Lock at the seat, where a Wayland desktop tells an unfocused client
// nothing of it: the compositor sends a client the seat's modifiers only
// while one of its windows has the keyboard focus (mutter's
// meta-wayland-keyboard.c, KWin's seat), and KWin's key-state protocol is
// for its own privileged programs. mutter and KWin light the lock LEDs of
// every keyboard of the seat from the seat's state, and the kernel shows
// them to every user.
#pragma once

#include <filesystem>
#include <optional>

namespace keyboard::portal {

// Whether the seat's keyboards show Caps Lock on: lit on any of them.
// Nothing when the seat has no keyboard with a Caps Lock LED (a headless
// or remote seat).
std::optional<bool> CapsLockLit(const std::filesystem::path& leds = "/sys/class/leds");

}  // namespace keyboard::portal
