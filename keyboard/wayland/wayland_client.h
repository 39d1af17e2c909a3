// A connection to a Wayland compositor with one virtual keyboard on its
// seat: the protocol objects, released in order when it goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct wl_display;
struct wl_keyboard;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace keyboard::wayland {

class VirtualKeyboardClient {
 public:
  // Nothing when no compositor answers at WAYLAND_DISPLAY, or it has no
  // seat or no virtual-keyboard protocol.
  // (The listeners hold its address: it stays where it was made.)
  static std::unique_ptr<VirtualKeyboardClient> Connect();
  ~VirtualKeyboardClient();
  VirtualKeyboardClient(const VirtualKeyboardClient&) = delete;
  VirtualKeyboardClient& operator=(const VirtualKeyboardClient&) = delete;

  // Requests are queued; Flush sends them, waiting while the socket is full.
  void Keymap(const std::string& xkb_text);
  void Key(uint32_t evdev_code, bool press);
  // The modifiers held, as a mask of the keymap's modifier indices.
  void Modifiers(uint32_t depressed);
  // Sends what is queued and waits until the compositor has handled it.
  // Keymaps the compositor announced meanwhile were ours.
  void Flush();
  // Sends what is queued without waiting for an answer.
  void Send();
  // Whether the compositor announced a keymap since the last Flush: it may
  // have put another one on our keyboard (a change of the seat's layout).
  bool KeymapAnnounced();

  // Found while binding the globals.
  struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
  };

 private:
  VirtualKeyboardClient() = default;
  // Counts a key request; sends the burst and waits when it is full.
  void Paced();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  Globals globals_;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  wl_keyboard* listener_ = nullptr;  // hears the seat's keymaps
  bool keymap_announced_ = false;
  unsigned burst_ = 0;  // key requests in this burst
  std::chrono::steady_clock::time_point burst_start_;
};

}  // namespace keyboard::wayland
