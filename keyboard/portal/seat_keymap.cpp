/*
 * Holds the compositor's keymap in compiled form. Connect registers a listener that passes XKB
 * keymaps to Take, which compiles them into keymap_; Current first makes a round trip, so that the
 * listener has run before the pointer goes out.
 */
#include "keyboard/portal/seat_keymap.h"

#include <sys/mman.h>
#include <wayland-client.h>

#include <cstring>

namespace keyboard::portal {

using wayland::AnswerDeadline;

std::unique_ptr<SeatKeymap> SeatKeymap::Connect() {
  std::unique_ptr<SeatKeymap> keymap(new SeatKeymap);
  keymap->context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!keymap->context_) return nullptr;
  keymap->connection_ = wayland::WaylandConnection::Connect(AnswerDeadline());
  if (!keymap->connection_) return nullptr;
  keymap->connection_->HearKeymaps([self = keymap.get()](uint32_t format, int fd, uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) self->Take(fd, size);
  });
  if (!keymap->connection_->Roundtrip(AnswerDeadline())) return nullptr;
  return keymap;
}

SeatKeymap::~SeatKeymap() = default;

void SeatKeymap::Take(int fd, uint32_t size) {
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (text == MAP_FAILED) {
    keymap_.reset();
    return;
  }
  // The text ends at its NUL, or at `size` when it has none. Text that does not compile leaves
  // keymap_ null.
  keymap_.reset(xkb_keymap_new_from_buffer(context_.get(), static_cast<const char*>(text),
                                           strnlen(static_cast<const char*>(text), size),
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  munmap(text, size);
}

xkb_keymap* SeatKeymap::Current() {
  // A round trip: every keymap sent before has been read once it returns.
  if (!connection_->Roundtrip(AnswerDeadline())) return nullptr;
  // Borrowed: a later call may free it, when Take replaces the keymap.
  return keymap_.get();
}

}  // namespace keyboard::portal
