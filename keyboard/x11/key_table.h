// The character and key tables of one keyboard layout (one group), in the
// Windows virtual-key code space: what VkKeyScanA answers for each byte and
// which X keycode each virtual key stands for. Built from plain data so that
// it can be checked without an X server.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace keyboard::x11 {

// Shift states as VkKeyScanA reports them (high byte of a mapping).
inline constexpr uint8_t kStatePlain = 0;
inline constexpr uint8_t kStateShift = 1;
inline constexpr uint8_t kStateCtrl = 2;
inline constexpr uint8_t kStateAltGr = 6;  // Ctrl+Alt, as Windows reports AltGr
inline constexpr uint8_t kStateShiftAltGr = 7;

// What one key produces in one shift state.
struct KeyLevel {
  unsigned keycode = 0;  // 8..255
  uint8_t shift_state = kStatePlain;
  unsigned long keysym = 0;
};

class KeyTable {
 public:
  // An empty table: every byte unmapped, no keys.
  KeyTable();
  // `levels` lists what every key of the layout produces in the shift states
  // that can be typed (plain, Shift, AltGr, Shift+AltGr), in any order.
  explicit KeyTable(const std::vector<KeyLevel>& levels);

  // VkKeyScanA: low byte the virtual key, high byte the shift state; -1
  // (0xFFFF) when the layout cannot produce the byte.
  int16_t Map(uint8_t byte) const { return static_cast<int16_t>(mappings_[byte]); }
  // The keycode that a virtual key stands for, if any.
  std::optional<unsigned> Keycode(uint8_t virtual_key) const;

 private:
  std::array<uint16_t, 256> mappings_{};
  std::array<uint8_t, 256> keycodes_{};  // by virtual key; 0 = none
};

}  // namespace keyboard::x11
