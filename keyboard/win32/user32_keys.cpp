// The key services on Windows: user32's, with the keyboard layout of the
// window being typed into.
#include <windows.h>

#include <array>
#include <memory>

#include "keyboard/key_mapping.h"
#include "keyboard/keyboard.h"

namespace keyboard {
namespace {

class User32Keys final : public KeyService {
 public:
  int16_t GetKeyState(uint8_t virtual_key) override { return ::GetKeyState(virtual_key); }

  // Layouts are per thread: the target's thread may use another one than
  // ours, and its keys are what the text must be mapped to.
  void BeginText() override {
    layout_ = nullptr;
    if (const HWND target = GetForegroundWindow()) {
      layout_ = GetKeyboardLayout(GetWindowThreadProcessId(target, nullptr));
    }
    if (layout_ == nullptr) layout_ = GetKeyboardLayout(0);
  }

  // The layout's answer, kept only where its key with its modifiers, held as
  // SendKeys holds them, gives the character back: a dead key gives nothing
  // at once (it waits for the next key), and under Wine, whose answer comes
  // from the X keymap, injected Ctrl+Alt types no AltGr character. Whatever
  // fails the check is typed as the character itself.
  int16_t VkKeyScanEx(char32_t character) override {
    if (character > 0xFFFF) return -1;  // a surrogate pair has no key
    const auto mapping =
        static_cast<uint16_t>(::VkKeyScanExW(static_cast<wchar_t>(character), layout_));
    const KeyMapping key = DecodeKeyMapping(mapping);
    // Ctrl alone or Alt alone is never pressed for a character: no check.
    if (mapping == kNoKey || (key.Modifiers() != 0 && key.Modifiers() != kAltGrBits)) {
      return static_cast<int16_t>(mapping);
    }
    return Gives(key, character) ? static_cast<int16_t>(mapping) : -1;
  }

  // The mapping's own modifiers. Windows reads left Ctrl with left Alt as
  // AltGr on every layout that has AltGr characters, whether or not the
  // layout turns right Alt into AltGr (a flag no public call reports; right
  // Alt alone on a layout without it would be plain Alt, a menu shortcut).
  std::vector<uint8_t> AltGrKeys() override { return {kVkControl, kVkMenu}; }

  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override {
    // Right Alt is the extended one of the two Alt keys.
    if (virtual_key == kVkRMenu) flags |= KEYEVENTF_EXTENDEDKEY;
    ::keybd_event(virtual_key, scan_code, flags, extra_info);
  }

  void TypeCharacter(char32_t character) override {
    std::array<wchar_t, 2> units{};
    size_t count = 1;
    if (character > 0xFFFF) {
      const char32_t offset = character - 0x10000;
      units = {static_cast<wchar_t>(0xD800 + (offset >> 10)),
               static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
      count = 2;
    } else {
      units[0] = static_cast<wchar_t>(character);
    }
    std::array<INPUT, 4> inputs{};
    for (size_t i = 0; i < count; ++i) {
      for (size_t up = 0; up < 2; ++up) {
        INPUT& input = inputs[i * 2 + up];
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = units[i];
        input.ki.dwFlags = KEYEVENTF_UNICODE | (up != 0 ? KEYEVENTF_KEYUP : 0);
      }
    }
    SendInput(static_cast<UINT>(count * 2), inputs.data(), sizeof(INPUT));
  }

  // A Unicode key event reaches the window as WM_CHAR with the character,
  // on every layout and with no modifier held.
  bool TypesDataSeparators() override { return true; }

  char32_t ByteToCharacter(uint8_t byte) override {
    const char narrow = static_cast<char>(byte);
    wchar_t wide[2] = {};
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &narrow, 1, wide, 2) != 1) return 0;
    return wide[0];
  }

 private:
  // Whether the key, with Shift and AltGr held as the mapping says, types
  // exactly `character` with the layout.
  bool Gives(const KeyMapping& key, char32_t character) const {
    const uint8_t virtual_key = key.virtual_key;
    std::array<BYTE, 256> state{};
    if (key.Shifted()) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    if (key.Modifiers() == kAltGrBits) {
      state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_LMENU] = 0x80;
    }
    const UINT scan_code = MapVirtualKeyExW(virtual_key, MAPVK_VK_TO_VSC, layout_);
    // Flag 4: leave the keyboard state alone, where Windows knows the flag.
    constexpr UINT kKeepKeyboardState = 4;
    std::array<wchar_t, 8> typed{};
    const int count = ToUnicodeEx(virtual_key, scan_code, state.data(), typed.data(),
                                  static_cast<int>(typed.size()), kKeepKeyboardState, layout_);
    // Where the flag is unknown a dead key is remembered for the next key;
    // pressing it again types it and forgets it.
    for (int tries = 0; count < 0 && tries < 4; ++tries) {
      std::array<wchar_t, 8> flushed{};
      if (ToUnicodeEx(virtual_key, scan_code, state.data(), flushed.data(),
                      static_cast<int>(flushed.size()), kKeepKeyboardState, layout_) >= 0) {
        break;
      }
    }
    return count == 1 && typed[0] == character;
  }

  HKL layout_ = nullptr;
};

}  // namespace

std::unique_ptr<KeyService> CreateKeyService() {
  return std::make_unique<User32Keys>();
}

}  // namespace keyboard
