#include "keyboard/fake/us_layout.h"

#include <array>

#include "keyboard/key_mapping.h"

namespace keyboard::fake {
namespace {

constexpr uint16_t kShift = EncodeKeyMapping(0, kShiftBit);
constexpr uint16_t kCtrl = EncodeKeyMapping(0, kCtrlBit);

struct Key {
  uint8_t virtual_key;
  char plain;
  char shifted;
};

// The keys of the US layout that type a printable character, with the
// character each types without and with Shift (0 where Shift changes nothing).
constexpr Key kPrintableKeys[] = {
    {0x20, ' ', 0},   {0x30, '0', ')'},  {0x31, '1', '!'}, {0x32, '2', '@'}, {0x33, '3', '#'},
    {0x34, '4', '$'}, {0x35, '5', '%'},  {0x36, '6', '^'}, {0x37, '7', '&'}, {0x38, '8', '*'},
    {0x39, '9', '('}, {0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
    {0xBE, '.', '>'}, {0xBF, '/', '?'},  {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'},
    {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};

// Control characters that Windows' VkKeyScanA maps to a key of their own.
constexpr struct {
  char byte;
  uint16_t mapping;
} kControlKeys[] = {
    {'\r', 0x0D}, {'\n', kCtrl | 0x0D}, {'\t', 0x09}, {'\b', 0x08}, {'\x1b', 0x1B},
};

constexpr std::array<uint16_t, 256> BuildTable() {
  std::array<uint16_t, 256> table{};
  table.fill(kNoKey);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    table[static_cast<uint8_t>(letter)] = kShift | static_cast<uint8_t>(letter);
    table[static_cast<uint8_t>(letter - 'A' + 'a')] = static_cast<uint8_t>(letter);
  }
  for (const Key& key : kPrintableKeys) {
    table[static_cast<uint8_t>(key.plain)] = key.virtual_key;
    if (key.shifted != 0) table[static_cast<uint8_t>(key.shifted)] = kShift | key.virtual_key;
  }
  for (const auto& control : kControlKeys) {
    table[static_cast<uint8_t>(control.byte)] = control.mapping;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = BuildTable();

}  // namespace

uint16_t UsLayoutMapping(char32_t character) {
  return character < kTable.size() ? kTable[character] : kNoKey;
}

}  // namespace keyboard::fake
