// The keymap a Wayland compositor gives the keyboards of its clients: a
// connection of its own with the seat's keyboard, which hears every new
// keymap (a change of the layout list) as it comes.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <memory>

struct wl_display;
struct wl_keyboard;
struct wl_registry;
struct wl_seat;

namespace keyboard::portal {

class SeatKeymap {
 public:
  // Nothing when no compositor answers at WAYLAND_DISPLAY or it has no seat.
  // (The listeners hold its address: it stays where it was made.)
  static std::unique_ptr<SeatKeymap> Connect();
  ~SeatKeymap();
  SeatKeymap(const SeatKeymap&) = delete;
  SeatKeymap& operator=(const SeatKeymap&) = delete;

  // The newest keymap the compositor has sent; null when it could not be
  // read or the compositor is gone.
  xkb_keymap* Current();

  // For the listeners.
  void Take(int fd, uint32_t size);
  wl_seat* seat = nullptr;

 private:
  SeatKeymap() = default;

  struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
  };
  struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
  };

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  std::unique_ptr<xkb_context, ContextFree> context_;
  std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
};

}  // namespace keyboard::portal
