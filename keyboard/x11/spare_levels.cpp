/*
 * Keeps a client-side copy of the keymap, edits one keycode at a time in it and sends that key
 * alone to the server. The constructor decides once how keys are bound: with the two-level type,
 * or with a FOUR_LEVEL type when real keys can hold its modifiers. Bind and ModifierKeys both rest
 * on that choice, so an object serves one keymap, and SpareKeys::SetPool makes a new one for the
 * next.
 */
#include "keyboard/x11/spare_levels.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>

#include "lcl/sysutils.h"

namespace keyboard::x11 {
namespace {

// The keycode whose first keysym is `keysym` and that sets real modifiers
// `modifiers` (all of them); 0 when none.
unsigned ModifierKeycode(XkbDescPtr keyboard, KeySym keysym, unsigned modifiers) {
  for (unsigned keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
    // A key without groups has no symbol of its own at group 0, level 0.
    if (XkbKeyNumGroups(keyboard, keycode) == 0) continue;
    if (XkbKeySymEntry(keyboard, keycode, 0, 0) != keysym) continue;
    if ((keyboard->map->modmap[keycode] & modifiers) == modifiers) return keycode;
  }
  return 0;
}

std::string AtomName(Display* display, Atom atom) {
  // Asking the server to name atom None would raise an X error.
  if (atom == None) return {};
  char* name = XGetAtomName(display, atom);
  std::string result = name != nullptr ? name : "";
  if (name != nullptr) XFree(name);
  return result;
}

// Sends one key's new symbols, type and explicit components to the server.
void SendKeyChanges(Display* display, XkbDescPtr keyboard, unsigned keycode,
                    XkbMapChangesRec& changes) {
  // Added to what XkbChangeTypesOfKey recorded, because the callers edit the explicit bits
  // directly and nothing else notes that. Both ranges span just this key.
  changes.changed |= XkbKeySymsMask | XkbExplicitComponentsMask;
  changes.first_key_sym = KeyCode(keycode);
  changes.num_key_syms = 1;
  changes.first_key_explicit = KeyCode(keycode);
  changes.num_key_explicit = 1;
  XkbChangeMap(display, keyboard, &changes);
}

}  // namespace

void SpareLevels::Freer::operator()(XkbDescPtr keyboard) const {
  XkbFreeKeyboard(keyboard, 0, True);
}

SpareLevels::SpareLevels(Display* display)
    : display_(display),
      keyboard_(XkbGetMap(
          display,
          XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask | XkbExplicitComponentsMask,
          XkbUseCoreKbd)) {
  if (!keyboard_ || !keyboard_->map || !keyboard_->server) {
    throw Exception("Невозможно вводить текст: X-сервер не прислал раскладку клавиатуры");
  }
  XkbDescPtr keyboard = keyboard_.get();
  type_ = XkbTwoLevelIndex;
  shift_keycode_ = ModifierKeycode(keyboard, XK_Shift_L, ShiftMask);
  if (shift_keycode_ == 0) shift_keycode_ = ModifierKeycode(keyboard, XK_Shift_R, ShiftMask);
  // Without names no type can be recognised, so the two-level type stays.
  if (XkbGetNames(display, XkbKeyTypeNamesMask, keyboard) != Success) return;
  for (int type = 0; type < keyboard->map->num_types; ++type) {
    const XkbKeyTypeRec& four = keyboard->map->types[type];
    if (AtomName(display, four.name) != "FOUR_LEVEL" || four.num_levels != 4) continue;
    // Its level three: the real modifiers besides Shift, held by a key that
    // carries ISO_Level3_Shift (Mode_switch would shift the group instead).
    const unsigned level_three = four.mods.mask & ~unsigned(ShiftMask);
    // If the type uses Shift and Mod5, 0x81 & ~0x01 leaves 0x80; zero would mean that no further
    // modifier selects the upper levels.
    if (level_three == 0) continue;
    const unsigned keycode = ModifierKeycode(keyboard, XK_ISO_Level3_Shift, level_three);
    // The last level needs both keys held together.
    if (keycode == 0 || shift_keycode_ == 0) continue;
    type_ = type;
    levels_ = 4;
    level_three_keycode_ = keycode;
    return;
  }
}

SpareLevels::~SpareLevels() = default;

// Levels count from 0: 0 needs no key, 1 Shift, 2 the level-three key, 3 both, level three first.
// SpareKeys::Type presses them in this order and releases them in reverse.
std::vector<unsigned> SpareLevels::ModifierKeys(unsigned level) const {
  std::vector<unsigned> keys;
  if (level == 2 || level == 3) keys.push_back(level_three_keycode_);
  if (level == 1 || level == 3) keys.push_back(shift_keycode_);
  return keys;
}

void SpareLevels::Bind(unsigned keycode, const Keysyms& keysyms) {
  XkbDescPtr keyboard = keyboard_.get();
  XkbMapChangesRec changes{};
  int types[XkbNumKbdGroups] = {type_};
  XkbChangeTypesOfKey(keyboard, int(keycode), 1, XkbGroup1Mask, types, &changes);
  KeySym* syms = XkbResizeKeySyms(keyboard, int(keycode), int(levels_));
  // Every level is written, so the caller passes the keysyms to keep along with the new one.
  for (unsigned level = 0; level < levels_; ++level) syms[level] = keysyms[level];
  // Keeps the server from deriving another type from the symbols when a core protocol request
  // remaps the key.
  keyboard->server->c_explicit[keycode] |= XkbExplicitKeyType1Mask;
  SendKeyChanges(display_, keyboard, keycode, changes);
}

void SpareLevels::Clear(unsigned keycode) {
  XkbDescPtr keyboard = keyboard_.get();
  XkbMapChangesRec changes{};
  // Zero groups leave the key with no symbols at all.
  XkbChangeTypesOfKey(keyboard, int(keycode), 0, XkbGroup1Mask, nullptr, &changes);
  keyboard->server->c_explicit[keycode] &= ~XkbExplicitKeyType1Mask;
  SendKeyChanges(display_, keyboard, keycode, changes);
}

}  // namespace keyboard::x11
