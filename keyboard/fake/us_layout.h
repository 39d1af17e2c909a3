// A US-English keyboard layout in the Windows virtual-key code space, as
// user32's VkKeyScanA reports it: what the recording fake answers by default,
// and the reverse lookup that turns recorded key presses back into bytes.
#pragma once

#include <cstdint>
#include <optional>

namespace keyboard::fake {

// The key mapping of one byte: low byte the virtual key, high byte the shift
// state (1 Shift, 2 Ctrl); 0xFFFF when the layout has no key for it. Covers
// printable ASCII, CR (Return), LF (Ctrl+Return, as Windows maps it), Tab,
// Backspace and Escape.
uint16_t UsLayoutMapping(uint8_t byte);

// The byte that a press of the key types, with or without Shift held and no
// other modifier; nothing when that key types no byte of the layout.
std::optional<char> UsLayoutByte(uint8_t virtual_key, bool shift);

}  // namespace keyboard::fake
