// What KDE's portal and KWin type for a keysym, on the seat keymaps of
// common layout lists with each of their layouts active: a character goes
// only where it arrives as itself.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>

#include "keyboard/portal/kde_keysym_route.h"

namespace {

struct ContextFree {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using Keymap = std::unique_ptr<xkb_keymap, KeymapFree>;

Keymap MakeKeymap(const std::string& layouts, const std::string& variants = "") {
  const std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  const xkb_rule_names names{"evdev", "pc105", layouts.c_str(), variants.c_str(), ""};
  return Keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

struct RouteCase {
  const char* layouts;
  const char* variants;
  xkb_layout_index_t active;
  char32_t character;
  bool arrives;
};

TEST(KdeKeysymRouteTest, ACharacterGoesOnlyWhereItArrivesAsItself) {
  const RouteCase cases[] = {
      // One layout: what it has, plain, shifted or on the third level.
      {"us", "", 0, U'a', true},
      {"us", "", 0, U'A', true},
      {"us", "", 0, U'~', true},
      {"us", "", 0, U'1', true},
      {"us", "", 0, U'€', false},  // on KEY_EURO, which Chromium drops
      {"us", "", 0, U' ', true},
      {"us", "", 0, U'\\', true},
      {"de", "", 0, U'<', true},  // the 102nd key
      {"us", "", 0, U'ä', false},
      {"de", "", 0, U'@', true},  // AltGr+Q: Right Alt is the third level there
      {"de", "", 0, U'€', true},
      {"de", "", 0, U'ß', true},
      {"de", "nodeadkeys", 0, U'^', true},
      // ru,us: the first layout is searched, Latin letters are not on it.
      {"ru,us", "", 0, U'ф', true},
      {"ru,us", "", 0, U'a', false},
      {"ru,us", "", 0, U'1', true},
      {"ru,us", "", 1, U'a', false},  // found nowhere on ru, whatever is active
      {"ru,us", "", 1, U'ф', false},  // ru's key, typed on us: `a`
      {"ru,us", "", 1, U'1', true},
      // us,ru: Latin goes on us's keys, which give Cyrillic on ru.
      {"us,ru", "", 0, U'a', true},
      {"us,ru", "", 1, U'a', false},
      {"us,ru", "", 1, U'ф', false},
      {"us,ru", "", 1, U'5', true},
      // de,us and us,de: y and z swap places.
      {"de,us", "", 0, U'y', true},
      {"de,us", "", 0, U'z', true},
      {"de,us", "", 1, U'y', false},
      {"de,us", "", 1, U'z', false},
      {"de,us", "", 1, U'a', true},
      {"us,de", "", 1, U'y', false},
      {"us,de", "", 1, U'Z', false},
      {"us,de", "", 1, U'b', true},
      {"us,de", "", 0, U'y', true},
      // A layout that is not there.
      {"us", "", 1, U'a', false},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(std::string(c.layouts) + " active " + std::to_string(c.active) + " U+" +
                 std::to_string(static_cast<unsigned>(c.character)));
    const Keymap keymap = MakeKeymap(c.layouts, c.variants);
    ASSERT_TRUE(keymap);
    EXPECT_EQ(keyboard::portal::KdeTypesAsItself(keymap.get(), c.active,
                                                 xkb_utf32_to_keysym(c.character)),
              c.arrives);
  }
}

TEST(KdeKeysymRouteTest, TheControlKeysGoOnEveryLayout) {
  for (const char* layouts : {"us", "ru,us", "de,us", "us,de"}) {
    const Keymap keymap = MakeKeymap(layouts);
    for (xkb_layout_index_t active = 0; active < xkb_keymap_num_layouts(keymap.get()); ++active) {
      for (xkb_keysym_t keysym : {XKB_KEY_Return, XKB_KEY_Tab, XKB_KEY_BackSpace, XKB_KEY_Escape,
                                  XKB_KEY_Shift_L, XKB_KEY_Caps_Lock}) {
        SCOPED_TRACE(std::string(layouts) + " " + std::to_string(active) + " " +
                     std::to_string(keysym));
        EXPECT_TRUE(keyboard::portal::KdeTypesAsItself(keymap.get(), active, keysym));
      }
    }
  }
}

TEST(KdeKeysymRouteTest, NoKeymapTypesNothing) {
  EXPECT_FALSE(keyboard::portal::KdeTypesAsItself(nullptr, 0, XKB_KEY_a));
}

}  // namespace
