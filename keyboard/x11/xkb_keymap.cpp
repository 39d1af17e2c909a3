/*
 * Turns the server's XKB keymap into lists of what the keys produce in each group, and collects
 * the keycodes that are free to bind. ReadKeymapLayouts fetches the state and the keymap once; the
 * helpers then work on that local copy with no further round trips. For each key, active group and
 * Shift/AltGr state, it first settles which of the key's own groups applies, then which level that
 * group's type gives, and looks up the keysym there.
 */
#include "keyboard/x11/xkb_keymap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>

#include "lcl/sysutils.h"

namespace keyboard::x11 {
namespace {

struct KeyboardFreer {
  void operator()(XkbDescPtr keyboard) const { XkbFreeKeyboard(keyboard, 0, True); }
};
using KeyboardPtr = std::unique_ptr<XkbDescRec, KeyboardFreer>;

// The group a key uses when `group` is active: keys with fewer groups wrap,
// clamp or redirect it, as each key says.
int EffectiveGroup(XkbDescPtr keyboard, unsigned keycode, int group) {
  // Must not be 0, or the wrap below would divide by zero: the caller skips keys without groups
  // first.
  const int groups = XkbKeyNumGroups(keyboard, keycode);
  if (group < groups) return group;
  const unsigned char info = XkbKeyGroupInfo(keyboard, keycode);
  switch (XkbOutOfRangeGroupAction(info)) {
    case XkbClampIntoRange:
      return groups - 1;
    case XkbRedirectIntoRange: {
      const int target = XkbOutOfRangeGroupNumber(info);
      // A redirect to a group the key lacks falls back to its first group.
      return target < groups ? target : 0;
    }
    default:
      // Wraps: with two groups on the key, active group 3 uses group 1.
      return group % groups;
  }
}

// The real modifiers that select level three (AltGr): those bound to the
// keys that carry ISO_Level3_Shift; Mod5 by convention when none does.
unsigned LevelThreeModifiers(XkbDescPtr keyboard) {
  unsigned modifiers = 0;
  for (unsigned keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
    const int symbols = XkbKeyNumSyms(keyboard, keycode);
    const KeySym* keysyms = XkbKeySymsPtr(keyboard, keycode);
    for (int i = 0; i < symbols; ++i) {
      if (keysyms[i] == XK_ISO_Level3_Shift) modifiers |= keyboard->map->modmap[keycode];
    }
  }
  return modifiers != 0 ? modifiers : Mod5Mask;
}

// The level that a key type gives for a set of modifiers, as XKB computes it.
unsigned LevelFor(const XkbKeyTypeRec& type, unsigned modifiers) {
  // Modifiers the type does not use are dropped, so a type that knows only Shift gives Shift+AltGr
  // the same level as Shift.
  const unsigned relevant = modifiers & type.mods.mask;
  for (int i = 0; i < type.map_count; ++i) {
    const XkbKTMapEntryRec& entry = type.map[i];
    if (entry.active && entry.mods.mask == relevant) return entry.level;
  }
  return 0;
}

}  // namespace

KeymapLayouts ReadKeymapLayouts(Display* display) {
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  const KeyboardPtr keyboard(
      XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd));
  if (!keyboard || !keyboard->map)
    throw Exception("Невозможно вводить текст: X-сервер не прислал раскладку клавиатуры");

  const unsigned level_three = LevelThreeModifiers(keyboard.get());
  const struct {
    uint8_t shift_state;
    unsigned modifiers;
  } states[] = {
      {kStatePlain, 0},
      {kStateShift, ShiftMask},
      {kStateAltGr, level_three},
      {kStateShiftAltGr, ShiftMask | level_three},
  };

  KeymapLayouts layouts;
  int groups = 1;
  for (unsigned keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
    groups = std::max(groups, int(XkbKeyNumGroups(keyboard.get(), keycode)));
  }
  layouts.groups.resize(size_t(groups));
  layouts.active_group = state.group < groups ? state.group : 0;
  for (unsigned keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
    if (XkbKeyNumGroups(keyboard.get(), keycode) == 0) {
      // A key without keysyms that still carries a modifier is not spare: pressing it would change
      // the modifier state.
      if (keyboard->map->modmap[keycode] == 0) layouts.spare_keycodes.push_back(keycode);
      continue;
    }
    // A key with fewer groups is still listed under every active group.
    for (int active = 0; active < groups; ++active) {
      const int group = EffectiveGroup(keyboard.get(), keycode, active);
      const XkbKeyTypeRec& type = *XkbKeyKeyType(keyboard.get(), keycode, group);
      for (const auto& [shift_state, modifiers] : states) {
        const KeySym keysym =
            XkbKeySymEntry(keyboard.get(), keycode, LevelFor(type, modifiers), group);
        // A one-level key yields the same keysym for all four states, the plain one first.
        if (keysym != NoSymbol) layouts.groups[active].push_back({keycode, shift_state, keysym});
      }
    }
  }
  return layouts;
}

}  // namespace keyboard::x11
