// The key services on wlroots desktops (sway, Hyprland, river, labwc,
// Wayfire): the compositor's virtual-keyboard protocol
// (zwp_virtual_keyboard_manager_v1) with a keymap of the program's own
// (own_keymap.h).
//
// One virtual keyboard lives as long as the service: the seat tells its
// clients of a new keyboard late, and the first key of a keyboard made for
// a text is lost about every other time. The keymap grows as texts need
// characters it lacks and goes to the compositor before their first key. It
// goes again at the start of a text after the compositor announced another
// keymap: it may have put the layout the user set for the seat on every
// keyboard, ours included (sway does so at every change of its input
// configuration).
//
// Answers in the Windows virtual-key code space like the other backends
// (see x11/x11_keys.h for why): Return, Tab, Backspace, Escape and Shift
// have Windows' codes; the keys that carry characters get 0x30 onwards.
// Nothing is ever Caps-Locked or AltGr'ed: every character is plain or
// shifted on its own key, whatever the user's layout.
#pragma once

#include <memory>
#include <mutex>

#include "keyboard/keyboard.h"
#include "keyboard/wayland/own_keymap.h"
#include "keyboard/wayland/wayland_client.h"

namespace keyboard::wayland {

class VirtualKeyboardKeys final : public KeyService {
 public:
  // A keyboard on the compositor that WAYLAND_DISPLAY names; nothing when
  // there is none or it does not offer the protocol.
  static std::unique_ptr<VirtualKeyboardKeys> Connect();

  int16_t GetKeyState(uint8_t virtual_key) override;
  void BeginText() override;
  int16_t VkKeyScanEx(char32_t character) override;
  std::vector<uint8_t> AltGrKeys() override;
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override;
  void TypeCharacter(char32_t character) override;
  char32_t ByteToCharacter(uint8_t byte) override;
  void Flush() override;

 private:
  explicit VirtualKeyboardKeys(std::unique_ptr<VirtualKeyboardClient> client);
  void UploadKeymap();                      // with mutex_ held
  void SendKey(uint32_t code, bool press);  // with mutex_ held

  std::mutex mutex_;
  std::unique_ptr<VirtualKeyboardClient> client_;
  OwnKeymap keymap_;
};

}  // namespace keyboard::wayland
