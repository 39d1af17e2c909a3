#include "keyboard/x11/x11_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "keyboard/windows1252.h"
#include "keyboard/x11/xkb_keymap.h"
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
    throw Exception("Невозможно вводить текст: у X-сервера нет расширения XTEST");
  }
  return display;
}

// How long typing must pause before its queued events are sent: short
// against a person's reaction, long against the gap between two events.
constexpr std::chrono::microseconds kFlushIdle{1000};

}  // namespace

X11Keys::X11Keys()
    : display_(OpenDisplayWithXTest()),
      watch_(display_.get()),
      spare_(mutex_, display_.get()),
      flush_(mutex_, display_.get(), kFlushIdle) {
  const std::lock_guard lock(mutex_);
  ReadLayout();
}

void X11Keys::ReadLayout() {
  ActiveLayout layout = ReadActiveLayout(display_.get());
  spare_.SetPool(layout.spare_keycodes);
  const std::bitset<256> own = spare_.Keycodes();
  watch_.SetOwnKeycodes(own);
  // Our own bindings are no keys of the layout.
  std::erase_if(layout.levels,
                [&](const KeyLevel& level) { return level.keycode < 256 && own[level.keycode]; });
  table_ = KeyTable(layout.levels);
}

int16_t X11Keys::GetKeyState(uint8_t virtual_key) {
  if (virtual_key != kVkCapital) return 0;
  const std::lock_guard lock(mutex_);
  // The state comes from XKB's notices. Only after Caps Lock events of our
  // own does it take a round trip, since their notice may still be on its
  // way: SendKeys switches Caps Lock back on at the end of a text and must
  // see that at the start of the next one.
  if (caps_lock_sent_) {
    watch_.Query();
    caps_lock_sent_ = false;
  }
  watch_.Poll();
  return watch_.CapsLockLocked() ? 1 : 0;
}

void X11Keys::BeginText() {
  const std::lock_guard lock(mutex_);
  watch_.Poll();
  if (watch_.TakeLayoutChange()) ReadLayout();
}

int16_t X11Keys::VkKeyScanEx(char32_t character) {
  const std::lock_guard lock(mutex_);
  return table_.Map(character);
}

std::vector<uint8_t> X11Keys::AltGrKeys() {
  const std::lock_guard lock(mutex_);
  if (!table_.Keycode(kVkRMenu)) return {};
  return {kVkRMenu};
}

void X11Keys::KeybdEvent(uint8_t virtual_key, uint8_t /*scan_code*/, uint32_t flags,
                         uintptr_t /*extra_info*/) {
  const std::lock_guard lock(mutex_);
  const std::optional<unsigned> keycode = table_.Keycode(virtual_key);
  if (!keycode) return;  // a key this layout does not have
  const bool press = (flags & kKeyEventKeyUp) == 0;
  XTestFakeKeyEvent(display_.get(), *keycode, press ? True : False, CurrentTime);
  if (virtual_key == kVkCapital) caps_lock_sent_ = true;
  // Queued in order, with no delay; sent when the text ends or typing
  // pauses (see deferred_flush.h for why not after every event).
  flush_.Queued();
}

void X11Keys::TypeCharacter(char32_t character) {
  std::unique_lock lock(mutex_);
  spare_.Type(character, lock);
  flush_.Queued();
}

char32_t X11Keys::ByteToCharacter(uint8_t byte) {
  return Windows1252Character(byte);
}

void X11Keys::Flush() {
  const std::lock_guard lock(mutex_);
  flush_.FlushNow();
  spare_.Sent();
}

}  // namespace keyboard::x11
