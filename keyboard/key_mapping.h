// How a character's key is told in VkKeyScanEx's 16-bit answer, which the
// typing routines read and every backend answers in: low byte the virtual
// key, high byte the shift state. And which characters are control
// characters, which no layout look-up is asked about, and which of them
// barcode data needs as themselves.
#pragma once

#include <cstdint>

namespace keyboard {

// No key types the character (0xFF in either half means the same).
inline constexpr uint16_t kNoKey = 0xFFFF;

// Bits of the shift state. Ctrl and Alt together are AltGr, as Windows reads
// them on every layout that has AltGr; higher bits are layout-specific.
inline constexpr uint8_t kShiftBit = 1;
inline constexpr uint8_t kCtrlBit = 2;
inline constexpr uint8_t kAltBit = 4;
inline constexpr uint8_t kAltGrBits = kCtrlBit | kAltBit;

struct KeyMapping {
  uint8_t virtual_key = 0xFF;
  uint8_t shift_state = 0xFF;

  constexpr bool NoKey() const { return virtual_key == 0xFF || shift_state == 0xFF; }
  constexpr bool Shifted() const { return (shift_state & kShiftBit) != 0; }
  // The shift state without Shift: 0 for a plain key, kAltGrBits for AltGr;
  // anything else would make the key a shortcut.
  constexpr uint8_t Modifiers() const { return shift_state & ~kShiftBit; }
};

constexpr KeyMapping DecodeKeyMapping(uint16_t mapping) {
  return {static_cast<uint8_t>(mapping & 0xFF), static_cast<uint8_t>(mapping >> 8)};
}

constexpr uint16_t EncodeKeyMapping(uint8_t virtual_key, uint8_t shift_state) {
  return static_cast<uint16_t>(shift_state << 8 | virtual_key);
}

// C0 controls, DEL and C1 controls.
constexpr bool IsControlCharacter(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

// The control characters that barcode data carries as data: GS, which ends
// each field of variable length in GS1 codes (the marking codes among them),
// and FS, RS, US and EOT of the ISO/IEC 15434 envelope. Unlike ETX, SYN, CAN
// or SUB (copy, paste, cut and undo in an edit control) they are no editing
// commands when they arrive as characters.
constexpr bool IsDataSeparator(char32_t character) {
  return character == 0x04 || (character >= 0x1C && character <= 0x1F);
}

}  // namespace keyboard
