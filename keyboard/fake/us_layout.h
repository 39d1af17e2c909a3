// A US-English keyboard layout in the Windows virtual-key code space, as
// user32's VkKeyScanExW reports it: what the recording fake answers by
// default.
#pragma once

#include <cstdint>

namespace keyboard::fake {

// The key mapping of one character (key_mapping.h); kNoKey when the layout
// has no key for it.
// Covers printable ASCII, CR (Return), LF (Ctrl+Return, as Windows maps it),
// Tab, Backspace and Escape.
uint16_t UsLayoutMapping(char32_t character);

}  // namespace keyboard::fake
