// A connection to a Wayland compositor with one virtual keyboard on its
// seat: the protocol objects, released in order when it goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace keyboard::wayland {

class VirtualKeyboardClient {
 public:
  // Nothing when no compositor answers at WAYLAND_DISPLAY, or it has no
  // seat or no virtual-keyboard protocol.
  static std::optional<VirtualKeyboardClient> Connect();
  ~VirtualKeyboardClient();
  VirtualKeyboardClient(VirtualKeyboardClient&& other) noexcept;
  VirtualKeyboardClient& operator=(VirtualKeyboardClient&&) = delete;
  VirtualKeyboardClient(const VirtualKeyboardClient&) = delete;

  // Requests are queued; Flush sends them, waiting while the socket is full.
  void Keymap(const std::string& xkb_text);
  void Key(uint32_t evdev_code, bool press);
  // The modifiers held, as a mask of the keymap's modifier indices.
  void Modifiers(uint32_t depressed);
  // Sends what is queued and waits until the compositor has handled it.
  void Flush();
  // Sends what is queued without waiting for an answer.
  void Send();

  // Found while binding the globals.
  struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
  };

 private:
  VirtualKeyboardClient() = default;
  void Release();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  Globals globals_;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  unsigned queued_ = 0;  // requests since the last send
};

}  // namespace keyboard::wayland
