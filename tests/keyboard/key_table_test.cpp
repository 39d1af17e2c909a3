// The X11 backend's layout tables, built from hand-made layouts: which key
// and shift state each character gets, and which X keycode each virtual key
// means.
#include "keyboard/x11/key_table.h"

#define XK_PUBLISHING  // em dash
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "keyboard/keyboard.h"

namespace {

using keyboard::x11::KeyLevel;
using keyboard::x11::KeyTable;
using keyboard::x11::kStateAltGr;
using keyboard::x11::kStatePlain;
using keyboard::x11::kStateShift;
using keyboard::x11::kStateShiftAltGr;

constexpr unsigned long kUnicode = 0x1000000;

// A small German-like layout; keycodes as in the evdev keymap.
std::vector<KeyLevel> SmallLayout() {
  return {
      {9, kStatePlain, XK_Escape},
      {22, kStatePlain, XK_BackSpace},
      {23, kStatePlain, XK_Tab},
      {23, kStateShift, XK_ISO_Left_Tab},
      {36, kStatePlain, XK_Return},
      {50, kStatePlain, XK_Shift_L},
      {62, kStatePlain, XK_Shift_R},
      {66, kStatePlain, XK_Caps_Lock},
      {65, kStatePlain, XK_space},
      {38, kStatePlain, XK_a},
      {38, kStateShift, XK_A},
      {10, kStatePlain, XK_1},
      {10, kStateShift, XK_exclam},
      {24, kStatePlain, XK_q},
      {24, kStateShift, XK_Q},
      {24, kStateAltGr, XK_at},
      {26, kStatePlain, XK_e},
      {26, kStateShift, XK_E},
      {26, kStateAltGr, XK_EuroSign},
      {20, kStatePlain, XK_ssharp},
      {20, kStateShift, XK_question},
      {20, kStateAltGr, XK_backslash},
      {20, kStateShiftAltGr, kUnicode + 0x1E9E},  // capital sharp s
      {49, kStatePlain, XK_dead_circumflex},      // ^ only behind a dead key
      {49, kStateShift, XK_degree},
      {108, kStatePlain, XK_ISO_Level3_Shift},
      {87, kStatePlain, XK_KP_End},
      {87, kStateShift, XK_KP_1},  // the keypad is no way to type a digit
      {88, kStateShift, XK_KP_2},
      {45, kStatePlain, XK_Cyrillic_ka},  // a second group's letter, named classically
      {45, kStateShift, XK_Cyrillic_KA},
      {59, kStatePlain, XK_comma},
      {59, kStateShift, XK_semicolon},
      {59, kStateShiftAltGr, XK_less},  // reachable plainly on key 94 too
      {94, kStatePlain, XK_less},
      {94, kStateShift, XK_greater},
      {94, kStateAltGr, XK_bar},
      {60, kStatePlain, XK_period},
      {60, kStateShiftAltGr, kUnicode + 0x2026},  // ellipsis, named by code point
      {61, kStatePlain, XK_minus},
      {61, kStateShift, XK_underscore},
      {61, kStateShiftAltGr, XK_emdash},
  };
}

TEST(KeyTableTest, MapsCharactersToKeysAndShiftStates) {
  const KeyTable table(SmallLayout());
  struct Case {
    char32_t character;
    uint8_t shift_state;
    unsigned keycode;  // 0: the layout cannot type the byte
  };
  const Case cases[] = {
      {'a', kStatePlain, 38},
      {'A', kStateShift, 38},
      {'1', kStatePlain, 10},
      {'!', kStateShift, 10},
      {'@', kStateAltGr, 24},
      {'\\', kStateAltGr, 20},
      {'?', kStateShift, 20},
      {0xDF, kStatePlain, 20},         // ß
      {0x1E9E, kStateShiftAltGr, 20},  // ẞ, a Unicode keysym
      {0x20AC, kStateAltGr, 26},       // €, a classic keysym
      {0x2026, kStateShiftAltGr, 60},  // …
      {0x2014, kStateShiftAltGr, 61},  // —
      {0xB0, kStateShift, 49},         // °
      {0x43A, kStatePlain, 45},        // к
      {0x41A, kStateShift, 45},        // К
      {'<', kStatePlain, 94},          // the plainest way wins
      {'|', kStateAltGr, 94},
      {' ', kStatePlain, 65},
      {'\r', kStatePlain, 36},
      {'\n', keyboard::x11::kStateCtrl, 36},
      {'\t', kStatePlain, 23},
      {'\b', kStatePlain, 22},
      {'\x1b', kStatePlain, 9},
      {'^', 0, 0},  // behind a dead key only
      {'2', 0, 0},  // on the keypad only
      {'z', 0, 0},
      {0xE9, 0, 0},
      {0, 0, 0},
      {0x7F, 0, 0},
      {0x81, 0, 0},
      {0x416, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << unsigned(c.character));
    const auto mapping = static_cast<uint16_t>(table.Map(c.character));
    if (c.keycode == 0) {
      EXPECT_EQ(mapping, 0xFFFF);
      continue;
    }
    EXPECT_EQ(mapping >> 8, c.shift_state);
    EXPECT_EQ(table.Keycode(mapping & 0xFF), c.keycode);
  }
}

TEST(KeyTableTest, UsesWindowsCodesForNaturalKeys) {
  const KeyTable table(SmallLayout());
  const struct {
    char32_t character;
    uint16_t mapping;
  } mapped[] = {{'a', 0x0041},  {'A', 0x0141},  {'Q', 0x0151},  {'1', 0x0031},  {' ', 0x0020},
                {'\r', 0x000D}, {'\n', 0x020D}, {'\t', 0x0009}, {'\b', 0x0008}, {'\x1b', 0x001B}};
  for (const auto& m : mapped) {
    EXPECT_EQ(static_cast<uint16_t>(table.Map(m.character)), m.mapping) << char(m.character);
  }
  EXPECT_EQ(table.Keycode(keyboard::kVkShift), 50u) << "the left Shift key";
  EXPECT_EQ(table.Keycode(keyboard::kVkRMenu), 108u) << "AltGr";
  EXPECT_EQ(table.Keycode(keyboard::kVkCapital), 66u);
}

TEST(KeyTableTest, OtherKeysGetDistinctFreeCodes) {
  const KeyTable table(SmallLayout());
  // Codes that Windows gives keys this layout lacks stay unused too, so a
  // trace never shows, say, 0x42 (B) for the ß key.
  std::set<unsigned> reserved = {0x00, 0x08, 0x09, 0x0D, 0x10, 0x11,
                                 0x12, 0x14, 0x1B, 0x20, 0xA5, 0xFF};
  for (unsigned code = 0x30; code <= 0x39; ++code) reserved.insert(code);
  for (unsigned code = 0x41; code <= 0x5A; ++code) reserved.insert(code);

  std::set<unsigned> codes;
  for (const char32_t character : {U'\u00DF', U'<', U',', U'.', U'-'}) {
    const unsigned code = static_cast<uint16_t>(table.Map(character)) & 0xFF;
    EXPECT_EQ(reserved.count(code), 0u) << unsigned(character);
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), 5u) << "five keys, five codes";
}

TEST(KeyTableTest, KeysBeyondTheFreeCodesStayUnmapped) {
  // Every Windows-1252 character on a key of its own, all at the Shift
  // level so that none earns a Windows code: 218 keys for 208 free codes
  // (0x01-0xFE less the 46 codes kept for letters, digits and the rest).
  std::vector<unsigned long> keysyms;
  for (unsigned long c = 0x21; c <= 0x7E; ++c) keysyms.push_back(c);
  for (unsigned long c = 0xA0; c <= 0xFF; ++c) keysyms.push_back(c);
  for (const unsigned long c :
       {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178}) {
    keysyms.push_back(kUnicode + c);
  }
  std::vector<KeyLevel> levels;
  unsigned keycode = 8;
  for (const unsigned long keysym : keysyms) levels.push_back({keycode++, kStateShift, keysym});
  const KeyTable table(levels);

  std::set<unsigned> codes;
  std::set<unsigned> keycodes;
  for (const unsigned long keysym : keysyms) {
    const char32_t character = keysym >= kUnicode ? char32_t(keysym - kUnicode) : char32_t(keysym);
    const auto mapping = static_cast<uint16_t>(table.Map(character));
    if (mapping == 0xFFFF) continue;
    codes.insert(mapping & 0xFF);
    keycodes.insert(table.Keycode(mapping & 0xFF).value_or(0));
  }
  EXPECT_EQ(codes.size(), 208u) << "every free code used, each for one key";
  EXPECT_EQ(keycodes.size(), 208u);
  EXPECT_EQ(keycodes.count(0), 0u);
}

TEST(KeyTableTest, CharacterKeysymsReadBackAsTheirCharacters) {
  const struct {
    char32_t character;
    unsigned long keysym;
  } cases[] = {{'a', 'a'},
               {'~', '~'},
               {0xE9, 0xE9},
               {0x416, kUnicode + 0x416},
               {0x20AC, kUnicode + 0x20AC},
               {0x1F600, kUnicode + 0x1F600}};
  for (const auto& c : cases) {
    EXPECT_EQ(keyboard::x11::CharacterKeysym(c.character), c.keysym) << unsigned(c.character);
    EXPECT_EQ(keyboard::x11::KeysymCharacter(c.keysym), c.character) << unsigned(c.character);
  }
  for (const unsigned long keysym : {XK_Return, XK_dead_acute, XK_KP_5, XK_Shift_L, XK_Delete}) {
    EXPECT_EQ(keyboard::x11::KeysymCharacter(keysym), 0u) << keysym;
  }
}

TEST(KeyTableTest, EmptyLayoutMapsNothing) {
  const KeyTable table;
  for (const char32_t character : {U'a', U'\r', U'\u20AC', U'\u0416'}) {
    EXPECT_EQ(table.Map(character), -1);
  }
  EXPECT_FALSE(table.Keycode(keyboard::kVkShift));
}

}  // namespace
