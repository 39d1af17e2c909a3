/*
 * Talks to a Wayland compositor through libwayland, using poll timeouts for its waits. Connect
 * asks for the registry and makes one round trip, during which OnGlobal fills the list that Bind
 * searches. Incoming events are handled only inside Read, which Roundtrip repeats until its
 * callback sets a flag. A failure in Send or Read sets lost_, which is never cleared; from then on
 * Send, Read and Roundtrip return at once.
 */
#include "keyboard/wayland/wayland_connection.h"

#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <utility>

namespace keyboard::wayland {
namespace {

void OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
              uint32_t /*version*/) {
  static_cast<WaylandConnection*>(data)->globals.push_back({name, interface});
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// The seat tells every client of the keymap of the keyboard that typed last.
void OnKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  // The descriptor is this client's to close once the event arrives, so it is closed even with no
  // handler set; otherwise each announced keymap would leak one.
  const auto& handler = static_cast<WaylandConnection*>(data)->keymap_handler;
  if (handler) handler(format, fd, size);
  close(fd);
}
// libwayland aborts the program when an event arrives whose listener entry is null, so events of
// no interest still get an empty function.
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

// A compositor that takes no request for a second while its socket is full
// (some thousands of keys unread) is given up.
constexpr std::chrono::milliseconds kPatience{1000};

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::Connect(
    std::chrono::steady_clock::time_point deadline) {
  std::unique_ptr<WaylandConnection> connection(new WaylandConnection);
  connection->display_ = wl_display_connect(nullptr);
  if (connection->display_ == nullptr) return nullptr;
  connection->registry_ = wl_display_get_registry(connection->display_);
  wl_registry_add_listener(connection->registry_, &kRegistryListener, connection.get());
  if (!connection->Roundtrip(deadline)) return nullptr;
  connection->seat_ = static_cast<wl_seat*>(connection->Bind(wl_seat_interface, 1));
  if (connection->seat_ == nullptr) return nullptr;
  return connection;
}

WaylandConnection::~WaylandConnection() {
  if (display_ == nullptr) return;
  if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  // Sends the destroy requests queued above, which disconnecting would drop; it does not wait if
  // the socket is full.
  if (!Lost()) wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void* WaylandConnection::Bind(const wl_interface& interface, uint32_t version) {
  for (const Global& global : globals) {
    if (global.interface == interface.name) {
      return wl_registry_bind(registry_, global.name, &interface, version);
    }
  }
  return nullptr;
}

void WaylandConnection::HearKeymaps(KeymapHandler handler) {
  keymap_handler = std::move(handler);
  if (keyboard_ != nullptr) return;
  keyboard_ = wl_seat_get_keyboard(seat_);
  wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
}

void WaylandConnection::Send() {
  if (Lost()) return;
  while (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) {
      lost_ = true;  // the compositor has gone
      return;
    }
    // The socket is full: wait until it takes data again, then flush the rest. A signal starts a
    // new full wait.
    pollfd socket{wl_display_get_fd(display_), POLLOUT, 0};
    const int ready = poll(&socket, 1, static_cast<int>(kPatience.count()));
    if (ready == 0 || (ready < 0 && errno != EINTR)) {
      lost_ = true;  // the compositor reads nothing
      return;
    }
  }
}

bool WaylandConnection::Read(std::chrono::milliseconds limit) {
  if (Lost()) return false;
  bool read = true;
  // libwayland refuses to prepare a read while events are still queued, so those are handled
  // first. A prepared read must end in wl_display_read_events or wl_display_cancel_read, as the
  // two branches below do.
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
      // A timeout or a signal leaves the connection usable: Read then returns true though nothing
      // came.
      read = ready == 0 || errno == EINTR;
    }
  }
  read = read && wl_display_dispatch_pending(display_) >= 0;
  if (!read) lost_ = true;
  return read;
}

bool WaylandConnection::Roundtrip(std::chrono::steady_clock::time_point deadline) {
  if (Lost()) return false;
  bool done = false;
  wl_callback* callback = wl_display_sync(display_);
  wl_callback_add_listener(callback, &kCallbackListener, &done);
  Send();
  while (!done && !Lost()) {
    // The cast drops fractions: with 0.9 ms left the count is 0 and the wait ends.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !Read(left)) break;
  }
  // The flag lives in this stack frame. Destroying the callback keeps an answer that comes after
  // the deadline from writing to it.
  wl_callback_destroy(callback);
  return done;
}

bool WaylandConnection::Lost() const {
  return lost_ || wl_display_get_error(display_) != 0;
}

}  // namespace keyboard::wayland
