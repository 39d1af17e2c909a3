// The keymap a Wayland compositor gives the keyboards of its clients: a
// connection of its own with the seat's keyboard, which hears every new
// keymap (a change of the layout list) as it comes.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>

#include "keyboard/wayland/wayland_connection.h"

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

 private:
  SeatKeymap() = default;
  void Take(int fd, uint32_t size);

  struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
  };
  struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
  };

  std::unique_ptr<xkb_context, ContextFree> context_;
  std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
  // Last, so that it goes first: its listener calls Take.
  std::unique_ptr<wayland::WaylandConnection> connection_;
};

}  // namespace keyboard::portal
