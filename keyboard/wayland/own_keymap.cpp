/*
 * Keeps a table of characters on 48 keys with two levels and writes it out as an XKB keymap. Find
 * stamps the place it finds with a running use count; Add overwrites the place with the lowest
 * stamp, empty ones first. Text renders the bindings as they stand, so a text taken before an Add
 * lacks the new character.
 */
#include "keyboard/wayland/own_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <string_view>

namespace keyboard::wayland {
namespace {

// The US keyboard's characters on kCharacterCodes, plain then shifted.
constexpr std::u32string_view kUsPlain = U"1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./ ";
// One character shorter than the plain row: space has no shifted one, so that place starts empty
// and the first Add takes it.
constexpr std::u32string_view kUsShifted = U"!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?";

// XKB names a key by at most four characters.
std::string KeyName(uint32_t evdev_code) {
  // Pads to three digits: 2 becomes <K002>. A code must not have more, or the padding count wraps
  // around.
  std::string digits = std::to_string(evdev_code);
  return "<K" + std::string(3 - digits.size(), '0') + digits + ">";
}

std::string KeysymName(char32_t character) {
  if (character == 0) return "NoSymbol";
  const xkb_keysym_t keysym = xkb_utf32_to_keysym(character);
  char name[64];
  // NoSymbol fills the place of a character without a keysym, so that the key's other level stays
  // in position.
  if (keysym == XKB_KEY_NoSymbol || xkb_keysym_get_name(keysym, name, sizeof name) <= 0) {
    return "NoSymbol";
  }
  return name;
}

std::string FixedKey(uint32_t code, const char* keysym) {
  return "    key " + KeyName(code) + " { type = \"ONE_LEVEL\", symbols[Group1] = [ " + keysym +
         " ] };\n";
}

}  // namespace

OwnKeymap::OwnKeymap() {
  for (size_t key = 0; key < kCharacterCodes.size(); ++key) {
    if (key < kUsPlain.size()) bindings_[key][0].character = kUsPlain[key];
    if (key < kUsShifted.size()) bindings_[key][1].character = kUsShifted[key];
  }
}

std::optional<KeyPlace> OwnKeymap::Find(char32_t character) {
  for (size_t key = 0; key < bindings_.size(); ++key) {
    for (size_t level = 0; level < 2; ++level) {
      Binding& binding = bindings_[key][level];
      if (binding.character != character) continue;
      binding.last_use = ++uses_;
      return KeyPlace{key, level == 1};
    }
  }
  return std::nullopt;
}

KeyPlace OwnKeymap::Add(char32_t character) {
  // An empty place first, then the one used longest ago.
  auto age = [](const Binding& binding) {
    // The 1 added sets a US character never typed (1) apart from an empty place (0); one last used
    // at count 5 has age 6.
    return binding.character == 0 ? 0 : binding.last_use + 1;
  };
  KeyPlace oldest{0, false};
  for (size_t key = 0; key < bindings_.size(); ++key) {
    for (size_t level = 0; level < 2; ++level) {
      // Strictly less, so among equals the first in key order wins: with nothing typed yet, the
      // second Add replaces '1'.
      if (age(bindings_[key][level]) < age(bindings_[oldest.key][oldest.shifted ? 1 : 0])) {
        oldest = {key, level == 1};
      }
    }
  }
  // Events already sent were read under the keymap of their time: the
  // compositor hands keymaps and keys to the client in order.
  bindings_[oldest.key][oldest.shifted ? 1 : 0] = {character, ++uses_};
  return oldest;
}

std::string OwnKeymap::Text() const {
  const std::string name = std::string("\"") + kKeymapName + "\"";
  std::string text = "xkb_keymap {\n  xkb_keycodes " + name +
                     " {\n"
                     "    minimum = 8;\n"
                     "    maximum = 255;\n";
  auto declare = [&](uint32_t code) {
    // XKB keycodes here are evdev codes plus 8: space, 57, gets 65.
    text += "    " + KeyName(code) + " = " + std::to_string(code + 8) + ";\n";
  };
  for (const uint32_t code : {kEscapeCode, kBackspaceCode, kTabCode, kReturnCode, kShiftCode}) {
    declare(code);
  }
  for (const uint32_t code : kCharacterCodes) declare(code);
  text +=
      "  };\n"
      "  xkb_types " +
      name +
      " {\n"
      "    type \"ONE_LEVEL\" { modifiers = none; level_name[Level1] = \"Any\"; };\n"
      "    type \"TWO_LEVEL\" { modifiers = Shift; map[Shift] = Level2;\n"
      "      level_name[Level1] = \"Base\"; level_name[Level2] = \"Shift\"; };\n"
      "  };\n"
      "  xkb_compatibility " +
      name +
      " {\n"
      "    interpret Shift_L { action = SetMods(modifiers = Shift); };\n"
      "  };\n"
      "  xkb_symbols " +
      name + " {\n";
  text += FixedKey(kEscapeCode, "Escape");
  text += FixedKey(kBackspaceCode, "BackSpace");
  text += FixedKey(kTabCode, "Tab");
  text += FixedKey(kReturnCode, "Return");
  text += FixedKey(kShiftCode, "Shift_L");
  // Binds the key to the real Shift modifier, which the TWO_LEVEL type reads to choose the second
  // symbol.
  text += "    modifier_map Shift { " + KeyName(kShiftCode) + " };\n";
  for (size_t key = 0; key < kCharacterCodes.size(); ++key) {
    text += "    key " + KeyName(kCharacterCodes[key]) +
            " { type = \"TWO_LEVEL\", symbols[Group1] = [ " +
            KeysymName(bindings_[key][0].character) + ", " +
            KeysymName(bindings_[key][1].character) + " ] };\n";
  }
  text +=
      "  };\n"
      "};\n";
  return text;
}

}  // namespace keyboard::wayland
