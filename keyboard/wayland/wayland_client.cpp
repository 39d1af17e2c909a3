#include "keyboard/wayland/wayland_client.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace keyboard::wayland {
namespace {

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t /*version*/) {
  auto& globals = *static_cast<VirtualKeyboardClient::Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals.seat == nullptr) {
    globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    globals.manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// The protocol's clock: milliseconds with a base of our choosing.
uint32_t NowMs() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// libwayland's buffer of outgoing requests holds a few hundred key events;
// one that finds it full ends the connection, so it is sent well before.
// The compositor passes each key on to the focused client at once, and ends
// a client whose buffer it finds full (4 KiB, about 170 key events, in
// Debian 12's libwayland): a client busy drawing for a moment must not be
// flooded, so keys go in bursts, no faster than 8,000 requests a second,
// twice what a serial line at 9600 baud brings, as measured.
constexpr unsigned kRequestsPerBurst = 64;
constexpr std::chrono::milliseconds kBurstTime{8};

void OnKeymap(void* data, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
  close(fd);
  *static_cast<bool*>(data) = true;
}
void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter,     OnLeave,
                                                OnKey,    OnModifiers, OnRepeatInfo};

}  // namespace

std::unique_ptr<VirtualKeyboardClient> VirtualKeyboardClient::Connect() {
  std::unique_ptr<VirtualKeyboardClient> client(new VirtualKeyboardClient);
  client->display_ = wl_display_connect(nullptr);
  if (client->display_ == nullptr) return nullptr;
  client->registry_ = wl_display_get_registry(client->display_);
  wl_registry_add_listener(client->registry_, &kRegistryListener, &client->globals_);
  if (wl_display_roundtrip(client->display_) < 0) return nullptr;
  if (client->globals_.seat == nullptr || client->globals_.manager == nullptr) return nullptr;
  client->keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
      client->globals_.manager, client->globals_.seat);
  if (wl_display_roundtrip(client->display_) < 0) return nullptr;
  client->listener_ = wl_seat_get_keyboard(client->globals_.seat);
  wl_keyboard_add_listener(client->listener_, &kKeyboardListener, &client->keymap_announced_);
  if (wl_display_roundtrip(client->display_) < 0) return nullptr;
  return client;
}

VirtualKeyboardClient::~VirtualKeyboardClient() {
  if (display_ == nullptr) return;
  if (listener_ != nullptr) wl_keyboard_destroy(listener_);
  if (keyboard_ != nullptr) zwp_virtual_keyboard_v1_destroy(keyboard_);
  if (globals_.manager != nullptr) zwp_virtual_keyboard_manager_v1_destroy(globals_.manager);
  if (globals_.seat != nullptr) wl_seat_destroy(globals_.seat);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void VirtualKeyboardClient::Keymap(const std::string& xkb_text) {
  // The compositor maps the file; the text goes with its terminating NUL.
  const int fd = memfd_create("comwedge-keymap", MFD_CLOEXEC);
  if (fd < 0) return;
  const size_t size = xkb_text.size() + 1;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, xkb_text.c_str() + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  if (written == size) {
    // libwayland sends a copy of the descriptor.
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<uint32_t>(size));
  }
  close(fd);
}

void VirtualKeyboardClient::Key(uint32_t evdev_code, bool press) {
  Paced();
  zwp_virtual_keyboard_v1_key(
      keyboard_, NowMs(), evdev_code,
      press ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

void VirtualKeyboardClient::Paced() {
  if (++burst_ < kRequestsPerBurst) return;
  Send();
  std::this_thread::sleep_until(burst_start_ + kBurstTime);
  burst_start_ = std::chrono::steady_clock::now();
  burst_ = 0;
}

void VirtualKeyboardClient::Modifiers(uint32_t depressed) {
  Paced();
  zwp_virtual_keyboard_v1_modifiers(keyboard_, depressed, 0, 0, 0);
}

void VirtualKeyboardClient::Send() {
  while (wl_display_flush(display_) < 0 && errno == EAGAIN) {
    pollfd socket{wl_display_get_fd(display_), POLLOUT, 0};
    if (poll(&socket, 1, 1000) <= 0) return;  // the compositor reads nothing: give up
  }
}

void VirtualKeyboardClient::Flush() {
  Send();
  // Also reads what the compositor sent meanwhile, which would otherwise
  // pile up unread.
  wl_display_roundtrip(display_);
  keymap_announced_ = false;
}

bool VirtualKeyboardClient::KeymapAnnounced() {
  // Reads what has come, without waiting.
  while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
  pollfd socket{wl_display_get_fd(display_), POLLIN, 0};
  if (poll(&socket, 1, 0) > 0) {
    wl_display_read_events(display_);
  } else {
    wl_display_cancel_read(display_);
  }
  wl_display_dispatch_pending(display_);
  return keymap_announced_;
}

}  // namespace keyboard::wayland
