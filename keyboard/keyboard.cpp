#include "keyboard/keyboard.h"

#include <optional>
#include <utility>

#include "keyboard/control_keys.h"
#include "keyboard/key_mapping.h"
#include "keyboard/key_service_owner.h"
#include "keyboard/utf8.h"
#include "keyboard/windows1252.h"

using keyboard::KeyService;
using keyboard::ServiceInUse;

char32_t keyboard::KeyService::ByteToCharacter(uint8_t byte) {
  return Windows1252Character(byte);
}

void PressKey(uint8_t virtual_key) {
  ServiceInUse().KeybdEvent(virtual_key, 0, 0, 0);
}

void ReleaseKey(uint8_t virtual_key) {
  ServiceInUse().KeybdEvent(virtual_key, 0, keyboard::kKeyEventKeyUp, 0);
}

void TapKey(uint8_t virtual_key, uint8_t scan_code) {
  KeyService& keys = ServiceInUse();
  keys.KeybdEvent(virtual_key, scan_code, 0, 0);
  keys.KeybdEvent(virtual_key, scan_code, keyboard::kKeyEventKeyUp, 0);
}

namespace {

// Types one text: Caps Lock is off while it runs, each character takes the
// plainest way that brings it to the window as itself.
class TextTyper {
 public:
  TextTyper() : keys_(ServiceInUse()) {
    keys_.BeginText();
    // Caps Lock would turn the mapping's lower-case keys into capitals, so it
    // is switched off for the text and switched on again afterwards.
    caps_lock_on_ = (keys_.GetKeyState(keyboard::kVkCapital) & 1) != 0;
    if (caps_lock_on_) TapKey(keyboard::kVkCapital, 0);
  }
  ~TextTyper() {
    if (caps_lock_on_) TapKey(keyboard::kVkCapital, 0);
    keys_.Flush();
  }
  TextTyper(const TextTyper&) = delete;
  TextTyper& operator=(const TextTyper&) = delete;

  void Type(char32_t character) {
    if (keyboard::HasControlKey(character)) {
      TypeControl(character);
      return;
    }
    // No key types a separator (its Ctrl+letter would be a shortcut): where
    // the service can, it arrives as the character itself, no modifier held.
    if (keyboard::IsDataSeparator(character)) {
      if (keys_.TypesDataSeparators()) keys_.TypeCharacter(character);
      return;
    }
    // Any other control character would only reach the window as a
    // shortcut (Ctrl+letter) or not at all, so it types nothing.
    if (keyboard::IsControlCharacter(character)) return;
    const keyboard::KeyMapping mapping = Mapping(character);
    if (mapping.NoKey()) {
      keys_.TypeCharacter(character);  // no key types it
    } else if (mapping.Modifiers() == 0) {
      TypeKey(mapping.virtual_key, mapping.Shifted());
    } else if (mapping.Modifiers() == keyboard::kAltGrBits && !AltGrKeys().empty()) {
      for (const uint8_t key : AltGrKeys()) PressKey(key);
      TypeKey(mapping.virtual_key, mapping.Shifted());
      for (auto key = AltGrKeys().rbegin(); key != AltGrKeys().rend(); ++key) ReleaseKey(*key);
    } else {
      // Ctrl alone or Alt alone would make the key a shortcut.
      keys_.TypeCharacter(character);
    }
  }

 private:
  // A control character's own key (control_keys.h), with Shift if the
  // mapping asks for it, never Ctrl or Alt.
  void TypeControl(char32_t character) {
    const keyboard::KeyMapping mapping = Mapping(character);
    if (mapping.NoKey()) return;
    TypeKey(mapping.virtual_key, mapping.Shifted());
  }

  keyboard::KeyMapping Mapping(char32_t character) {
    return keyboard::DecodeKeyMapping(static_cast<uint16_t>(keys_.VkKeyScanEx(character)));
  }

  static void TypeKey(uint8_t virtual_key, bool shifted) {
    if (shifted) PressKey(keyboard::kVkShift);
    TapKey(virtual_key, 0);
    if (shifted) ReleaseKey(keyboard::kVkShift);
  }

  // Asked once per text, and only when a character needs AltGr.
  const std::vector<uint8_t>& AltGrKeys() {
    if (!altgr_keys_) altgr_keys_ = keys_.AltGrKeys();
    return *altgr_keys_;
  }

  KeyService& keys_;
  bool caps_lock_on_ = false;
  std::optional<std::vector<uint8_t>> altgr_keys_;
};

}  // namespace

void SendKeys(std::string text) {
  TextTyper typer;
  KeyService& keys = ServiceInUse();
  for (const char byte : text) {
    const char32_t character = keys.ByteToCharacter(static_cast<uint8_t>(byte));
    if (character != 0) typer.Type(character);  // 0: the byte means nothing
  }
}

void SendText(std::string utf8) {
  TextTyper typer;
  keyboard::ForEachCodePoint(utf8, [&](char32_t character) { typer.Type(character); });
}

std::string KeyServiceNotice() {
  try {
    return keyboard::ServiceInUse().Notice();
  } catch (...) {
    return {};  // none: the failure was shown at start-up
  }
}

void SetKeyServiceNoticeListener(std::function<void()> listener) {
  try {
    keyboard::ServiceInUse().SetNoticeListener(std::move(listener));
  } catch (...) {
    // none: the failure was shown at start-up
  }
}

void KeyServicePortOpened() {
  try {
    keyboard::ServiceInUse().PortOpened();
  } catch (...) {
  }
}

void KeyServicePortClosed() {
  try {
    keyboard::ServiceInUse().PortClosed();
  } catch (...) {
  }
}

void KeyServiceScanBegins() {
  try {
    keyboard::ServiceInUse().BeginScan();
  } catch (...) {
  }
}
