// What KWin's fake input types for a character, on the seat keymaps of
// common layout lists: the key and shift state on each layout, and none
// where a layout lacks the character or has it only off the main typing
// block (a keypad key, KEY_EURO), which Chromium reads as something else.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <optional>
#include <string>

#include "keyboard/key_mapping.h"
#include "keyboard/keyboard.h"
#include "keyboard/wayland/seat_key_tables.h"

namespace {

struct ContextFree {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using Keymap = std::unique_ptr<xkb_keymap, KeymapFree>;

Keymap MakeKeymap(const std::string& layouts) {
  const std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  const xkb_rule_names names{"evdev", "pc105", layouts.c_str(), "", ""};
  return Keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

constexpr uint8_t kNone = 0xFF;  // no key
constexpr uint8_t kPlain = 0, kShift = keyboard::kShiftBit, kAltGr = keyboard::kAltGrBits;

struct TableCase {
  const char* layouts;
  unsigned layout;
  char32_t character;
  uint8_t shift_state;  // kNone: no key
  unsigned keycode;     // evdev code of the key; 0: not checked
};

TEST(SeatKeyTablesTest, EachLayoutTypesItsCharactersOnTheTypingBlock) {
  const TableCase cases[] = {
      {"us", 0, U'a', kPlain, 30},    {"us", 0, U'A', kShift, 30},
      {"us", 0, U'*', kShift, 9},  // the digit row's, not the keypad's
      {"us", 0, U'€', kNone, 0},   // only on KEY_EURO
      {"us", 0, U'\r', kPlain, 28},   {"de", 0, U'z', kPlain, 21},  // on the key of us's y
      {"de", 0, U'@', kAltGr, 16},    {"de", 0, U'€', kAltGr, 18},
      {"de", 0, U'|', kAltGr, 86},  // the 102nd key
      {"de", 0, U'^', kNone, 0},    // a dead key only
      {"fr", 0, U'a', kPlain, 16},    {"fr", 0, U'€', kAltGr, 18},
      {"ru,us", 0, U'ф', kPlain, 30}, {"ru,us", 0, U'Ж', kShift, 39},
      {"ru,us", 0, U'a', kNone, 0},   {"ru,us", 1, U'a', kPlain, 30},
      {"ru,us", 1, U'ф', kNone, 0},   {"ru,us", 0, U'€', kNone, 0},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(std::string(c.layouts) + " layout " + std::to_string(c.layout) + " U+" +
                 std::to_string(static_cast<uint32_t>(c.character)));
    const Keymap keymap = MakeKeymap(c.layouts);
    ASSERT_TRUE(keymap);
    const std::vector<keyboard::x11::KeyTable> tables =
        keyboard::wayland::SeatKeyTables(keymap.get());
    ASSERT_GT(tables.size(), c.layout);
    const keyboard::KeyMapping mapping =
        keyboard::DecodeKeyMapping(static_cast<uint16_t>(tables[c.layout].Map(c.character)));
    if (c.shift_state == kNone) {
      EXPECT_TRUE(mapping.NoKey());
      continue;
    }
    ASSERT_FALSE(mapping.NoKey());
    EXPECT_EQ(mapping.shift_state, c.shift_state);
    if (c.keycode != 0) {
      EXPECT_EQ(tables[c.layout].Keycode(mapping.virtual_key), c.keycode + 8);
    }
  }
}

// AltGr is held with a key that carries ISO_Level3_Shift on that layout.
TEST(SeatKeyTablesTest, AltGrIsHeldWithTheLayoutsLevelThreeKey) {
  for (const char* layouts : {"de", "fr", "ru,us"}) {
    SCOPED_TRACE(layouts);
    const Keymap keymap = MakeKeymap(layouts);
    const auto tables = keyboard::wayland::SeatKeyTables(keymap.get());
    for (xkb_layout_index_t layout = 0; layout < tables.size(); ++layout) {
      const std::optional<unsigned> keycode = tables[layout].Keycode(keyboard::kVkRMenu);
      ASSERT_TRUE(keycode);
      const xkb_keysym_t* keysyms = nullptr;
      ASSERT_EQ(xkb_keymap_key_get_syms_by_level(keymap.get(), *keycode, layout, 0, &keysyms), 1);
      EXPECT_EQ(keysyms[0], XKB_KEY_ISO_Level3_Shift);
    }
  }
}

TEST(SeatKeyTablesTest, NoKeymapHasNoTables) {
  EXPECT_TRUE(keyboard::wayland::SeatKeyTables(nullptr).empty());
}

}  // namespace
