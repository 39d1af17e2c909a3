// Key requests to a compositor in bursts. libwayland's buffer of outgoing
// requests holds a few hundred key events; one that finds it full ends the
// connection, so it is sent well before. The compositor passes each key on
// to the focused client at once, and ends a client whose buffer it finds
// full (4 KiB, about 170 key events, in Debian 12's libwayland): a client
// busy drawing for a moment must not be flooded, so keys go in bursts, no
// faster than 8,000 requests a second, twice what a serial line at 9600
// baud brings, as measured. A compositor whose key events cost its clients
// more may ask for fewer per burst.
#pragma once

#include <chrono>
#include <thread>

#include "keyboard/wayland/wayland_connection.h"

namespace keyboard::wayland {

class RequestPacer {
 public:
  explicit RequestPacer(unsigned requests_per_burst = 64)
      : requests_per_burst_(requests_per_burst) {}

  // Counts a request about to be queued on `connection`; sends the burst
  // and waits out its time when it is full.
  void Paced(WaylandConnection& connection) {
    if (++burst_ < requests_per_burst_) return;
    connection.Send();
    std::this_thread::sleep_until(burst_start_ + kBurstTime);
    burst_start_ = std::chrono::steady_clock::now();
    burst_ = 0;
  }

 private:
  static constexpr std::chrono::milliseconds kBurstTime{8};

  unsigned requests_per_burst_;
  unsigned burst_ = 0;  // requests in this burst
  std::chrono::steady_clock::time_point burst_start_;
};

}  // namespace keyboard::wayland
