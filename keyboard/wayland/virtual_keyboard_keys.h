// The key services on wlroots desktops (sway, Hyprland, river, labwc,
// Wayfire): the compositor's virtual-keyboard protocol
// (zwp_virtual_keyboard_manager_v1) with a keymap of the program's own
// (own_keymap.h).
//
// One virtual keyboard lives as long as the connection: the seat tells its
// clients of a new keyboard late, and the first key of a keyboard made for
// a text is lost about every other time. The keymap grows as texts need
// characters it lacks and goes to the compositor before their first key. It
// goes again before the next key after the compositor announced another
// keymap: it may have put the layout the user set for the seat on every
// keyboard, ours included (sway does so at every change of its input
// configuration).
//
// A character whose keymap cannot be sent is left out, and no key is
// pressed after another keymap was announced until ours has gone again. A
// connection the compositor ends is made again at the next text; meanwhile
// texts are left out. The status line says what was left out and why.
//
// Answers in the Windows virtual-key code space like the other backends
// (keyboard.h says why): Return, Tab, Backspace, Escape and Shift
// have Windows' codes; the keys that carry characters get 0x30 onwards.
// Nothing is ever Caps-Locked or AltGr'ed: every character is plain or
// shifted on its own key, whatever the user's layout.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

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
  void Flush() override;
  std::string Notice() override;
  void SetNoticeListener(std::function<void()> listener) override;
  void PortClosed() override;

 private:
  VirtualKeyboardKeys() = default;
  // With mutex_ held:
  // A new connection with our keymap on its keyboard, settled; false when
  // none could be made.
  bool Join();
  void SendKey(uint32_t code, bool press);
  // A character put on a place of its own, its keymap sent first.
  void TypeNewCharacter(char32_t character);
  // A key or character not typed: the connection ended or our keymap could
  // not be sent.
  void LeftOut();
  void Tell(std::string notice);
  // Tells the listener of a new notice; without mutex_ held.
  void Retell();

  std::mutex mutex_;
  OwnKeymap keymap_;
  std::unique_ptr<VirtualKeyboardClient> client_;  // null: the connection ended
  bool left_out_while_lost_ = false;
  // After a connection that could not be made because the compositor did
  // not answer, none is tried before then.
  std::chrono::steady_clock::time_point next_join_;
  std::string notice_;
  bool notice_changed_ = false;
  std::function<void()> listener_;
};

}  // namespace keyboard::wayland
