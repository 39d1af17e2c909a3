#include "keyboard/portal/seat_keymap.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>

namespace keyboard::portal {
namespace {

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t /*version*/) {
  auto& keymap = *static_cast<SeatKeymap*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && keymap.seat == nullptr) {
    keymap.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    static_cast<SeatKeymap*>(data)->Take(fd, size);
  }
  close(fd);
}
void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter,     OnLeave,
                                                OnKey,    OnModifiers, OnRepeatInfo};

}  // namespace

std::unique_ptr<SeatKeymap> SeatKeymap::Connect() {
  std::unique_ptr<SeatKeymap> keymap(new SeatKeymap);
  keymap->context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!keymap->context_) return nullptr;
  keymap->display_ = wl_display_connect(nullptr);
  if (keymap->display_ == nullptr) return nullptr;
  keymap->registry_ = wl_display_get_registry(keymap->display_);
  wl_registry_add_listener(keymap->registry_, &kRegistryListener, keymap.get());
  if (wl_display_roundtrip(keymap->display_) < 0 || keymap->seat == nullptr) return nullptr;
  keymap->keyboard_ = wl_seat_get_keyboard(keymap->seat);
  wl_keyboard_add_listener(keymap->keyboard_, &kKeyboardListener, keymap.get());
  if (wl_display_roundtrip(keymap->display_) < 0) return nullptr;
  return keymap;
}

SeatKeymap::~SeatKeymap() {
  if (display_ == nullptr) return;
  if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
  if (seat != nullptr) wl_seat_destroy(seat);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void SeatKeymap::Take(int fd, uint32_t size) {
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (text == MAP_FAILED) {
    keymap_.reset();
    return;
  }
  keymap_.reset(xkb_keymap_new_from_buffer(context_.get(), static_cast<const char*>(text),
                                           strnlen(static_cast<const char*>(text), size),
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  munmap(text, size);
}

xkb_keymap* SeatKeymap::Current() {
  // A round trip: every keymap sent before has been read once it returns.
  if (wl_display_roundtrip(display_) < 0) return nullptr;
  return keymap_.get();
}

}  // namespace keyboard::portal
