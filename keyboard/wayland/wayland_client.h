// A connection to a Wayland compositor with one virtual keyboard on its
// seat: the protocol objects, released in order when it goes.
//
// The keyboard keeps a keymap of ours. A key is pressed only once the
// compositor has been given that keymap after the last keymap it announced
// that was not ours: it may have put another one on our keyboard (sway puts
// the seat's layout on every keyboard when its input configuration changes).
// Keys already on their way when that happens, at most the burst being
// sent, are read under the other keymap: the protocol tells no sooner.
// Nothing here waits more than a few seconds for the compositor.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "keyboard/wayland/request_pacer.h"
#include "keyboard/wayland/wayland_connection.h"

struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace keyboard::wayland {

class VirtualKeyboardClient {
 public:
  // Nothing when no compositor answers at WAYLAND_DISPLAY, or it has no
  // seat or no virtual-keyboard protocol. `xkb_text` is the keymap the
  // keyboard is to have; it goes before the first key.
  // (The listeners hold its address: it stays where it was made.)
  static std::unique_ptr<VirtualKeyboardClient> Connect(const std::string& xkb_text);
  ~VirtualKeyboardClient();
  VirtualKeyboardClient(const VirtualKeyboardClient&) = delete;
  VirtualKeyboardClient& operator=(const VirtualKeyboardClient&) = delete;

  // Requests are queued; each full burst and Flush send them, waiting while
  // the socket is full.

  // Gives the keyboard another keymap of ours. Throws std::system_error when
  // the keymap's file cannot be made: the keyboard then keeps the keymap it
  // had, and nothing is sent.
  void Keymap(const std::string& xkb_text);
  // A key pressed or released; false when it was not sent: the connection
  // has ended, or (a press) our keymap could not be given back to the
  // keyboard. A release is sent under any keymap: it types nothing.
  bool Key(uint32_t evdev_code, bool press);
  // The modifiers held, as a mask of the keymap's modifier indices; false as
  // for Key (none held counts as a release).
  bool Modifiers(uint32_t depressed);
  // Reads what the compositor announced, without waiting, and gives our
  // keymap back to the keyboard if another one may be on it. Whether ours is
  // there as far as the compositor told.
  bool Ready();
  // Sends what is queued and waits until the compositor has handled it (a
  // few seconds at most).
  void Flush();
  // The connection has ended: the compositor closed it, or took no request
  // for a second while the socket was full. Nothing more goes through it.
  bool Lost() const;

 private:
  explicit VirtualKeyboardClient(const std::string& xkb_text);
  // Sends a keymap; throws std::system_error when its file cannot be made.
  void Put(const std::string& xkb_text);
  std::unique_ptr<WaylandConnection> connection_;  // hears the seat's keymaps
  zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  std::string ours_;  // the keymap the keyboard is to have
  bool owed_ = true;  // the compositor must get ours_ (again)
  RequestPacer pacer_;
};

}  // namespace keyboard::wayland
