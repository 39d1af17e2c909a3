// The virtual keyboard's own keymap, as a compositor and its clients read it
// (xkbcommon): every character where the keymap says, on a key of the main
// typing block, however many characters come.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "keyboard/wayland/own_keymap.h"

namespace {

using keyboard::wayland::kCharacterCodes;
using keyboard::wayland::KeyPlace;
using keyboard::wayland::OwnKeymap;

struct KeymapDeleter {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapDeleter>;

KeymapPtr Compiled(const std::string& text) {
  std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
      xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES), &xkb_context_unref);
  return KeymapPtr(xkb_keymap_new_from_string(
      context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

// The keysym a client reads for the key, plain or with Shift held.
xkb_keysym_t KeysymAt(xkb_keymap* keymap, uint32_t evdev_code, bool shifted) {
  std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap),
                                                               &xkb_state_unref);
  if (shifted) {
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    xkb_state_update_mask(state.get(), 1u << shift, 0, 0, 0, 0, 0);
  }
  return xkb_state_key_get_one_sym(state.get(), evdev_code + 8);
}

TEST(OwnKeymapTest, CompilesWithTheControlKeysAndShiftWhereTheyBelong) {
  OwnKeymap own;
  const KeymapPtr keymap = Compiled(own.Text());
  ASSERT_TRUE(keymap);
  const struct {
    uint32_t code;
    xkb_keysym_t keysym;
  } fixed[] = {{1, XKB_KEY_Escape},
               {14, XKB_KEY_BackSpace},
               {15, XKB_KEY_Tab},
               {28, XKB_KEY_Return},
               {42, XKB_KEY_Shift_L}};
  for (const auto& key : fixed) {
    EXPECT_EQ(KeysymAt(keymap.get(), key.code, false), key.keysym) << key.code;
  }
  // Shift on its key is the modifier a client sees.
  std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap.get()),
                                                               &xkb_state_unref);
  xkb_state_update_key(state.get(), 42 + 8, XKB_KEY_DOWN);
  EXPECT_TRUE(
      xkb_state_mod_name_is_active(state.get(), XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0);
}

// Texts users scan and prefix with, and more different characters than the
// keymap has places: each character is read back from the keymap the
// compositor gets right after it was placed.
TEST(OwnKeymapTest, EveryCharacterIsReadBackAsItselfAfterItWasPlaced) {
  const std::u32string texts[] = {
      U"4006381333931 AB-12/x.Z_9 @[]{}|\\~^",
      U"Скан: ]C1 0123 € 12.50€",
      U"äöüßÄÖÜ àéèçù ñ ø å æ œ",
      U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя",
      U"αβγδεζηθικλμνξοπρστυφχψω ΑΒΓΔ 日本語 ✓ ★ ½ ¼ ¾ ©®™",
  };
  OwnKeymap own;
  for (const std::u32string& text : texts) {
    for (const char32_t character : text) {
      std::optional<KeyPlace> place = own.Find(character);
      if (!place) place = own.Add(character);
      const KeymapPtr keymap = Compiled(own.Text());
      ASSERT_TRUE(keymap);
      EXPECT_EQ(KeysymAt(keymap.get(), kCharacterCodes[place->key], place->shifted),
                xkb_utf32_to_keysym(character))
          << "U+" << std::hex << static_cast<uint32_t>(character);
    }
  }
}

// Characters go only on keys that every client reads as plain typing keys.
TEST(OwnKeymapTest, CharacterKeysAreTheMainTypingBlockOnly) {
  const uint32_t with_meaning[] = {1,  14, 15, 28, 29, 42, 54, 56, 58, 59,
                                   60, 61, 62, 63, 64, 65, 66, 67, 68};
  for (const uint32_t code : with_meaning) {
    EXPECT_EQ(std::count(kCharacterCodes.begin(), kCharacterCodes.end(), code), 0) << code;
  }
}

// A place taken for a new character is the one unused longest: the
// characters of the text being typed keep theirs.
TEST(OwnKeymapTest, ANewCharacterTakesThePlaceUnusedLongest) {
  OwnKeymap own;
  ASSERT_TRUE(own.Find(U'a'));
  const KeyPlace first = own.Add(U'ж');  // the one empty place
  const KeyPlace second = own.Add(U'щ');
  EXPECT_FALSE(first.key == second.key && first.shifted == second.shifted);
  for (const char32_t kept : std::u32string(U"aжщ")) EXPECT_TRUE(own.Find(kept));
  for (char32_t character = U'α'; character <= U'ω'; ++character) own.Add(character);
  EXPECT_TRUE(own.Find(U'ω'));
}

// A compositor passes the keymap on to its clients as xkbcommon writes it
// out again: the name stays, which is how the keyboard knows an announced
// keymap for its own and any other for one put on it.
TEST(OwnKeymapTest, TheKeymapAsACompositorPassesItOnStillBearsItsName) {
  OwnKeymap own;
  own.Add(U'Ж');
  const KeymapPtr keymap = Compiled(own.Text());
  ASSERT_TRUE(keymap);
  const std::unique_ptr<char, decltype(&std::free)> written(
      xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
  ASSERT_TRUE(written);
  EXPECT_NE(std::string(written.get())
                .find(std::string("xkb_keycodes \"") + keyboard::wayland::kKeymapName + "\""),
            std::string::npos);
}

}  // namespace
