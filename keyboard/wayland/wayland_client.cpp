#include "keyboard/wayland/wayland_client.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

#include "keyboard/wayland/own_keymap.h"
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

// The program's main thread waits no longer for the compositor. One that
// takes no request for a second while its socket is full (some thousands of
// keys unread) is given up; an answer may take longer on a busy machine:
// its keys are on their way meanwhile.
constexpr std::chrono::milliseconds kPatience{1000};
constexpr std::chrono::milliseconds kAnswerPatience{3000};

// A keymap as the compositor takes it: a file holding the text with its
// terminating NUL, which the compositor maps.
class KeymapFile {
 public:
  explicit KeymapFile(const std::string& xkb_text)
      : fd_(memfd_create("comwedge-keymap", MFD_CLOEXEC)), size_(xkb_text.size() + 1) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "memfd_create");
    size_t written = 0;
    while (written < size_) {
      const ssize_t n = write(fd_, xkb_text.c_str() + written, size_ - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = n < 0 ? errno : ENOSPC;
        close(fd_);
        throw std::system_error(error, std::generic_category(), "keymap file");
      }
      written += static_cast<size_t>(n);
    }
  }
  ~KeymapFile() { close(fd_); }
  KeymapFile(const KeymapFile&) = delete;
  KeymapFile& operator=(const KeymapFile&) = delete;

  int fd() const { return fd_; }
  uint32_t size() const { return static_cast<uint32_t>(size_); }

 private:
  int fd_;
  size_t size_;
};

// Whether a keymap the compositor announced is one of ours (kKeymapName).
bool IsOurs(uint32_t format, int32_t fd, uint32_t size) {
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) return false;
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (text == MAP_FAILED) return false;  // unread: taken for another one
  const std::string_view announced(static_cast<const char*>(text), size);
  const bool ours =
      announced.find(std::string("xkb_keycodes \"") + kKeymapName + "\"") != std::string_view::npos;
  munmap(text, size);
  return ours;
}

// The seat tells every client of the keymap of the keyboard that typed last:
// another keyboard's, or another keymap put on ours.
void OnKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  if (!IsOurs(format, fd, size)) *static_cast<bool*>(data) = true;
  close(fd);
}
void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter,     OnLeave,
                                                OnKey,    OnModifiers, OnRepeatInfo};

void OnDone(void* data, wl_callback*, uint32_t) {
  *static_cast<bool*>(data) = true;
}

const wl_callback_listener kCallbackListener = {OnDone};

}  // namespace

VirtualKeyboardClient::VirtualKeyboardClient(const std::string& xkb_text) : ours_(xkb_text) {}

std::unique_ptr<VirtualKeyboardClient> VirtualKeyboardClient::Connect(const std::string& xkb_text) {
  std::unique_ptr<VirtualKeyboardClient> client(new VirtualKeyboardClient(xkb_text));
  const auto deadline = std::chrono::steady_clock::now() + kAnswerPatience;
  client->display_ = wl_display_connect(nullptr);
  if (client->display_ == nullptr) return nullptr;
  client->registry_ = wl_display_get_registry(client->display_);
  wl_registry_add_listener(client->registry_, &kRegistryListener, &client->globals_);
  if (!client->Roundtrip(deadline)) return nullptr;
  if (client->globals_.seat == nullptr || client->globals_.manager == nullptr) return nullptr;
  client->keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
      client->globals_.manager, client->globals_.seat);
  if (!client->Roundtrip(deadline)) return nullptr;
  client->listener_ = wl_seat_get_keyboard(client->globals_.seat);
  wl_keyboard_add_listener(client->listener_, &kKeyboardListener, &client->owed_);
  if (!client->Roundtrip(deadline)) return nullptr;
  client->owed_ = true;  // what came so far was the seat's keymap
  return client;
}

VirtualKeyboardClient::~VirtualKeyboardClient() {
  if (display_ == nullptr) return;
  if (listener_ != nullptr) wl_keyboard_destroy(listener_);
  if (keyboard_ != nullptr) zwp_virtual_keyboard_v1_destroy(keyboard_);
  if (globals_.manager != nullptr) zwp_virtual_keyboard_manager_v1_destroy(globals_.manager);
  if (globals_.seat != nullptr) wl_seat_destroy(globals_.seat);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (!Lost()) wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void VirtualKeyboardClient::Put(const std::string& xkb_text) {
  const KeymapFile file(xkb_text);
  // libwayland sends a copy of the descriptor.
  zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file.fd(),
                                 file.size());
}

void VirtualKeyboardClient::Keymap(const std::string& xkb_text) {
  if (Lost()) return;
  Put(xkb_text);
  ours_ = xkb_text;
  owed_ = false;
}

bool VirtualKeyboardClient::Ready() {
  if (!Read(std::chrono::milliseconds(0))) return false;
  if (!owed_) return true;
  try {
    Put(ours_);
  } catch (const std::system_error&) {
    return false;  // tried again before the next key
  }
  owed_ = false;
  return true;
}

bool VirtualKeyboardClient::Key(uint32_t evdev_code, bool press) {
  Paced();
  if (press ? !Ready() : Lost()) return false;
  zwp_virtual_keyboard_v1_key(
      keyboard_, NowMs(), evdev_code,
      press ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  return true;
}

void VirtualKeyboardClient::Paced() {
  if (++burst_ < kRequestsPerBurst) return;
  Send();
  std::this_thread::sleep_until(burst_start_ + kBurstTime);
  burst_start_ = std::chrono::steady_clock::now();
  burst_ = 0;
}

bool VirtualKeyboardClient::Modifiers(uint32_t depressed) {
  Paced();
  if (depressed != 0 ? !Ready() : Lost()) return false;
  zwp_virtual_keyboard_v1_modifiers(keyboard_, depressed, 0, 0, 0);
  return true;
}

void VirtualKeyboardClient::Send() {
  if (Lost()) return;
  while (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) {
      lost_ = true;  // the compositor has gone
      return;
    }
    pollfd socket{wl_display_get_fd(display_), POLLOUT, 0};
    const int ready = poll(&socket, 1, static_cast<int>(kPatience.count()));
    if (ready == 0 || (ready < 0 && errno != EINTR)) {
      lost_ = true;  // the compositor reads nothing
      return;
    }
  }
}

bool VirtualKeyboardClient::Read(std::chrono::milliseconds limit) {
  if (Lost()) return false;
  bool read = true;
  while (read && wl_display_prepare_read(display_) != 0) {
    read = wl_display_dispatch_pending(display_) >= 0;
  }
  if (read) {
    pollfd socket{wl_display_get_fd(display_), POLLIN, 0};
    const int ready = poll(&socket, 1, static_cast<int>(limit.count()));
    if (ready > 0) {
      read = wl_display_read_events(display_) >= 0;  // the end of the stream is an error
    } else {
      wl_display_cancel_read(display_);
      read = ready == 0 || errno == EINTR;
    }
  }
  read = read && wl_display_dispatch_pending(display_) >= 0;
  if (!read) lost_ = true;
  return read;
}

bool VirtualKeyboardClient::Roundtrip(std::chrono::steady_clock::time_point deadline) {
  if (Lost()) return false;
  bool done = false;
  wl_callback* callback = wl_display_sync(display_);
  wl_callback_add_listener(callback, &kCallbackListener, &done);
  Send();
  while (!done && !Lost()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !Read(left)) break;
  }
  wl_callback_destroy(callback);
  return done;
}

void VirtualKeyboardClient::Flush() {
  // Also reads what the compositor sent meanwhile, which would otherwise
  // pile up unread. No answer in time: the keys are in its socket, and it
  // handles them in order when it gets to them.
  Roundtrip(std::chrono::steady_clock::now() + kAnswerPatience);
}

bool VirtualKeyboardClient::Lost() const {
  return lost_ || wl_display_get_error(display_) != 0;
}

}  // namespace keyboard::wayland
