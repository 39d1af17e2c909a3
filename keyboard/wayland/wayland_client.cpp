#include "keyboard/wayland/wayland_client.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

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
constexpr unsigned kRequestsPerSend = 64;

}  // namespace

std::optional<VirtualKeyboardClient> VirtualKeyboardClient::Connect() {
  VirtualKeyboardClient client;
  client.display_ = wl_display_connect(nullptr);
  if (client.display_ == nullptr) return std::nullopt;
  client.registry_ = wl_display_get_registry(client.display_);
  wl_registry_add_listener(client.registry_, &kRegistryListener, &client.globals_);
  if (wl_display_roundtrip(client.display_) < 0) return std::nullopt;
  if (client.globals_.seat == nullptr || client.globals_.manager == nullptr) return std::nullopt;
  client.keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
      client.globals_.manager, client.globals_.seat);
  if (wl_display_roundtrip(client.display_) < 0) return std::nullopt;
  return client;
}

VirtualKeyboardClient::VirtualKeyboardClient(VirtualKeyboardClient&& other) noexcept
    : display_(std::exchange(other.display_, nullptr)),
      registry_(std::exchange(other.registry_, nullptr)),
      globals_(std::exchange(other.globals_, {})),
      keyboard_(std::exchange(other.keyboard_, nullptr)),
      queued_(other.queued_) {}

VirtualKeyboardClient::~VirtualKeyboardClient() {
  Release();
}

void VirtualKeyboardClient::Release() {
  if (display_ == nullptr) return;
  if (keyboard_ != nullptr) zwp_virtual_keyboard_v1_destroy(keyboard_);
  if (globals_.manager != nullptr) zwp_virtual_keyboard_manager_v1_destroy(globals_.manager);
  if (globals_.seat != nullptr) wl_seat_destroy(globals_.seat);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
  display_ = nullptr;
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
    ++queued_;
  }
  close(fd);
}

void VirtualKeyboardClient::Key(uint32_t evdev_code, bool press) {
  if (queued_ >= kRequestsPerSend) Send();
  zwp_virtual_keyboard_v1_key(
      keyboard_, NowMs(), evdev_code,
      press ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  ++queued_;
}

void VirtualKeyboardClient::Modifiers(uint32_t depressed) {
  if (queued_ >= kRequestsPerSend) Send();
  zwp_virtual_keyboard_v1_modifiers(keyboard_, depressed, 0, 0, 0);
  ++queued_;
}

void VirtualKeyboardClient::Send() {
  queued_ = 0;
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
}

}  // namespace keyboard::wayland
