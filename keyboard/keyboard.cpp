#include "keyboard/keyboard.h"

using keyboard::KeyService;
using keyboard::PlatformKeyService;

void PressKey(uint8_t virtual_key) {
  PlatformKeyService().KeybdEvent(virtual_key, 0, 0, 0);
}

void ReleaseKey(uint8_t virtual_key) {
  PlatformKeyService().KeybdEvent(virtual_key, 0, keyboard::kKeyEventKeyUp, 0);
}

void TapKey(uint8_t virtual_key, uint8_t scan_code) {
  KeyService& keys = PlatformKeyService();
  keys.KeybdEvent(virtual_key, scan_code, 0, 0);
  keys.KeybdEvent(virtual_key, scan_code, keyboard::kKeyEventKeyUp, 0);
}

namespace {

// The keys a text keeps for its line and field controls.
bool IsKeyedControl(char32_t c) {
  return c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == 0x1B;
}

void TypeMapped(uint8_t virtual_key, bool shifted) {
  if (shifted) PressKey(keyboard::kVkShift);
  TapKey(virtual_key, 0);
  if (shifted) ReleaseKey(keyboard::kVkShift);
}

void TypeOne(KeyService& keys, char32_t c) {
  if (IsKeyedControl(c)) {
    // Only the key and Shift: Ctrl or Alt from data could be a shortcut.
    const auto mapping = static_cast<uint16_t>(keys.VkKeyScanEx(c));
    const uint8_t virtual_key = mapping & 0xFF;
    if (mapping == 0xFFFF || virtual_key == 0xFF || (mapping >> 8) == 0xFF) return;
    TypeMapped(virtual_key, (mapping & 0x100) != 0);
    return;
  }
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return;  // no key, no shortcut
  const auto mapping = static_cast<uint16_t>(keys.VkKeyScanEx(c));
  const uint8_t shift_state = mapping >> 8;
  const uint8_t virtual_key = mapping & 0xFF;
  if (mapping == 0xFFFF || virtual_key == 0xFF || shift_state == 0xFF) {
    keys.TypeCharacter(c);
  } else if ((shift_state & ~1) == 0) {
    TypeMapped(virtual_key, shift_state != 0);
  } else if ((shift_state & ~1) == 6 && !keys.AltGrKeys().empty()) {
    const std::vector<uint8_t> altgr = keys.AltGrKeys();
    for (const uint8_t key : altgr) PressKey(key);
    TypeMapped(virtual_key, (shift_state & 1) != 0);
    for (auto key = altgr.rbegin(); key != altgr.rend(); ++key) ReleaseKey(*key);
  } else {
    keys.TypeCharacter(c);
  }
}

template <typename Characters>
void TypeAll(Characters&& for_each_character) {
  KeyService& keys = PlatformKeyService();
  keys.BeginText();
  // Caps Lock would turn the mapping's lower-case keys into capitals, so it
  // is switched off for the text and switched on again afterwards.
  const bool caps_lock_on = (keys.GetKeyState(keyboard::kVkCapital) & 1) != 0;
  if (caps_lock_on) TapKey(keyboard::kVkCapital, 0);
  for_each_character([&](char32_t c) { TypeOne(keys, c); });
  if (caps_lock_on) TapKey(keyboard::kVkCapital, 0);
  keys.Flush();
}

// Decodes UTF-8; a byte that starts no valid sequence is left out.
template <typename Sink>
void DecodeUtf8(const std::string& text, Sink&& sink) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    char32_t c = length == 1   ? lead
                 : length == 2 ? lead & 0x1F
                 : length == 3 ? lead & 0x0F
                               : lead & 7;
    bool valid = length != 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && c >= least[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
      sink(c);
      i += length;
    } else {
      ++i;
    }
  }
}

}  // namespace

void SendKeys(std::string text) {
  TypeAll([&](auto type) {
    KeyService& keys = PlatformKeyService();
    for (const char byte : text) {
      const char32_t c = keys.ByteToCharacter(static_cast<uint8_t>(byte));
      if (c != 0 || byte == 0) type(c);
    }
  });
}

void SendText(std::string utf8) {
  TypeAll([&](auto type) { DecodeUtf8(utf8, type); });
}
