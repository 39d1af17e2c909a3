// The X keysyms that stand for the character a byte means to Windows'
// VkKeyScanA: the byte's character in the ANSI code page of Western Windows
// (Windows-1252, which is Latin-1 apart from 0x80-0x9F).
#pragma once

#include <array>
#include <cstdint>

namespace keyboard::x11 {

// Up to two keysyms for the byte's printable character, the classic one and
// the Unicode one (0x1000000 + code point), since a layout may name either;
// 0 fills unused places. Control characters and the bytes that Windows-1252
// leaves undefined have none.
std::array<unsigned long, 2> ByteKeysyms(uint8_t byte);

}  // namespace keyboard::x11
