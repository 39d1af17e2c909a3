// A connection to the Wayland compositor at WAYLAND_DISPLAY: its globals,
// its seat, and the seat's keyboard for the keymaps the seat announces.
// Every wait is bounded, and a compositor that has gone or reads nothing is
// noticed: the connection is then lost, and nothing more goes through it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_interface;
struct wl_keyboard;
struct wl_registry;
struct wl_seat;

namespace keyboard::wayland {

// How long a caller on the program's main thread waits for the compositor's
// answer; one may take longer on a busy machine.
inline constexpr std::chrono::milliseconds kAnswerPatience{3000};

// The moment a wait that starts now gives up.
inline std::chrono::steady_clock::time_point AnswerDeadline() {
  return std::chrono::steady_clock::now() + kAnswerPatience;
}

class WaylandConnection {
 public:
  // A keymap the seat announced: its format, a descriptor that is closed
  // once the handler returns, and its size.
  using KeymapHandler = std::function<void(uint32_t format, int fd, uint32_t size)>;

  // Nothing when no compositor answers at WAYLAND_DISPLAY by `deadline`, or
  // it has no seat. (The listeners hold its address: it stays where it was
  // made.)
  static std::unique_ptr<WaylandConnection> Connect(std::chrono::steady_clock::time_point deadline);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  wl_seat* seat() const { return seat_; }
  // Binds the first global of `interface` the compositor offered; null when
  // it offered none. The caller destroys what it got, before the connection
  // goes.
  void* Bind(const wl_interface& interface, uint32_t version);
  // Takes the seat's keyboard: `handler` hears every keymap the seat
  // announces from the next read on.
  void HearKeymaps(KeymapHandler handler);

  // Sends what is queued without waiting for an answer, waiting while the
  // socket is full (a second at most).
  void Send();
  // Reads and handles what the compositor sent, waiting `limit` at most for
  // something to come; false when the connection has ended.
  bool Read(std::chrono::milliseconds limit);
  // Sends what is queued and waits for the compositor's answer, until
  // `deadline` at most; false when none came.
  bool Roundtrip(std::chrono::steady_clock::time_point deadline);
  // The connection has ended: the compositor closed it, or took no request
  // for a second while the socket was full.
  bool Lost() const;

  // For the listeners.
  struct Global {
    uint32_t name;
    std::string interface;
  };
  std::vector<Global> globals;
  KeymapHandler keymap_handler;

 private:
  WaylandConnection() = default;

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  bool lost_ = false;  // given up on the compositor
};

}  // namespace keyboard::wayland
