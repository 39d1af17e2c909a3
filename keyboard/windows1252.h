// The character each byte stands for in Windows-1252, the ANSI code page of
// Western Windows: what received port bytes mean where the platform has no
// code page of its own to say so.
#pragma once

#include <cstdint>

namespace keyboard {

// The byte's code point: Latin-1 apart from 0x80-0x9F, which hold
// typographic marks; 0 for the five bytes that Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D).
char32_t Windows1252Character(uint8_t byte);

}  // namespace keyboard
