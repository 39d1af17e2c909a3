#include "keyboard/x11/xkb_watch.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <utility>

#include "lcl/sysutils.h"

namespace keyboard::x11 {
namespace {

// Whether a keymap notice only tells of changes to the given keycodes.
bool OnlyKeycodes(const XkbMapNotifyEvent& map, const std::bitset<256>& keycodes) {
  constexpr unsigned kPerKey = XkbKeySymsMask | XkbKeyActionsMask | XkbKeyBehaviorsMask |
                               XkbExplicitComponentsMask | XkbModifierMapMask |
                               XkbVirtualModMapMask;
  if ((map.changed & ~kPerKey) != 0) return false;
  const auto within = [&](unsigned first, unsigned count) {
    for (unsigned key = first; key < first + count; ++key) {
      if (key > 255 || !keycodes[key]) return false;
    }
    return true;
  };
  return within(map.first_key_sym, map.num_key_syms) &&
         within(map.first_key_act, map.num_key_acts) &&
         within(map.first_key_behavior, map.num_key_behaviors) &&
         within(map.first_key_explicit, map.num_key_explicit) &&
         within(map.first_modmap_key, map.num_modmap_keys) &&
         within(map.first_vmodmap_key, map.num_vmodmap_keys);
}

}  // namespace

XkbWatch::XkbWatch(Display* display) : display_(display) {
  int opcode = 0;
  int error_base = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &event_base_, &error_base, &major, &minor)) {
    throw Exception("Невозможно вводить текст: у X-сервера нет расширения XKEYBOARD");
  }
  const unsigned long layout_events = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
  XkbSelectEvents(display, XkbUseCoreKbd, layout_events, layout_events);
  const unsigned long state_changes = XkbGroupStateMask | XkbModifierLockMask;
  XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, state_changes, state_changes);
  Query();
}

void XkbWatch::Poll() {
  // Only XKB events are selected on this connection.
  while (XEventsQueued(display_, QueuedAfterReading) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != event_base_) continue;
    const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
    if (xkb.any.xkb_type == XkbMapNotify && OnlyKeycodes(xkb.map, own_keycodes_)) continue;
    if (xkb.any.xkb_type != XkbStateNotify) {
      layout_changed_ = true;
      continue;
    }
    // A notice carries the number of this connection's last request that the
    // server had carried out when it was sent; one older than the last
    // Query() tells nothing new.
    if ((xkb.state.changed & XkbGroupStateMask) && xkb.state.serial >= query_serial_) {
      Noticed(xkb.state.serial, unsigned(xkb.state.group));
    }
    if ((xkb.state.changed & XkbModifierLockMask) && xkb.state.serial >= query_serial_) {
      caps_lock_locked_ = (xkb.state.locked_mods & LockMask) != 0;
    }
  }
}

void XkbWatch::Query() {
  query_serial_ = NextRequest(display_);
  XkbStateRec state{};
  XkbGetState(display_, XkbUseCoreKbd, &state);
  caps_lock_locked_ = (state.locked_mods & LockMask) != 0;
  // The server has carried out every lock of ours by now.
  if (unsigned(state.group) != Group()) foreign_group_ = unsigned(state.group);
  own_locks_.clear();
  group_ = state.group;
}

void XkbWatch::Noticed(unsigned long serial, unsigned group) {
  // The group our own locks had set by the notice's request number.
  unsigned ours = group_;
  while (!own_locks_.empty() && own_locks_.front().serial <= serial) {
    ours = own_locks_.front().group;
    own_locks_.pop_front();
  }
  if (group != ours) foreign_group_ = group;
  group_ = group;
}

void XkbWatch::OwnGroupChange(unsigned group) {
  own_locks_.push_back({NextRequest(display_), group});
}

std::optional<unsigned> XkbWatch::TakeForeignGroup() {
  return std::exchange(foreign_group_, std::nullopt);
}

bool XkbWatch::TakeLayoutChange() {
  const bool changed = layout_changed_;
  layout_changed_ = false;
  return changed;
}

}  // namespace keyboard::x11
