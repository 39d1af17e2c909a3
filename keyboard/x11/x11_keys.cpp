#include "keyboard/x11/x11_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "lcl/sysutils.h"

namespace keyboard::x11 {
namespace {

DisplayPtr OpenDisplayWithXTest() {
  DisplayPtr display = OpenDisplay();
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) {
    throw Exception("Cannot type: the X server has no XTEST extension");
  }
  return display;
}

}  // namespace

X11Keys::X11Keys()
    : display_(OpenDisplayWithXTest()),
      layout_watch_(display_.get()),
      table_(ReadActiveLayout(display_.get())) {}

int16_t X11Keys::GetKeyState(uint8_t virtual_key) {
  if (virtual_key != kVkCapital) return 0;
  return CapsLockLocked(display_.get()) ? 1 : 0;
}

int16_t X11Keys::VkKeyScanA(char character) {
  if (layout_watch_.Changed()) table_ = KeyTable(ReadActiveLayout(display_.get()));
  return table_.Map(static_cast<uint8_t>(character));
}

void X11Keys::KeybdEvent(uint8_t virtual_key, uint8_t /*scan_code*/, uint32_t flags,
                         uintptr_t /*extra_info*/) {
  const std::optional<unsigned> keycode = table_.Keycode(virtual_key);
  if (!keycode) return;  // a key this layout does not have
  const bool press = (flags & kKeyEventKeyUp) == 0;
  XTestFakeKeyEvent(display_.get(), *keycode, press ? True : False, CurrentTime);
  held_.set(virtual_key, press);

  // Xlib only queues the request; it reaches the server when the buffer is
  // flushed. KeybdEvent cannot see where a text ends, but every text, and
  // every character in it, ends with all its keys released again, so the
  // queue is flushed whenever the last held key goes up: the events of a
  // text arrive when its last key is released at the latest, and always as
  // whole characters. Flushing after every event instead costs one write()
  // per event (see bench/keyboard for the figures) and gains nothing, since
  // nothing could act on half a character anyway.
  if (!press && held_.none()) XFlush(display_.get());
}

}  // namespace keyboard::x11

namespace keyboard {

KeyService& PlatformKeyService() {
  // Made on first use; if that throws, the next call tries again.
  static x11::X11Keys keys;
  return keys;
}

}  // namespace keyboard
