// What the soak benchmark sent and when the port was open, and the verdict
// on what was typed: every scan whole, once, in order, or not at all when
// the port was closed before it could be handed over.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace soak {

using Clock = std::chrono::steady_clock;

// "S" and an 8-digit sequence number, then CR: one scan.
std::string ScanText(uint32_t sequence);
constexpr size_t kScanLength = 10;

struct Interval {
  Clock::time_point from, to;
};

struct Verdict {
  size_t sent = 0;
  size_t typed = 0;                 // whole, once, in order
  size_t dropped_while_closed = 0;  // sent while the port was closed
  size_t dropped_at_close = 0;      // sent while open, shortly before a close
  size_t lost = 0;                  // sent while open, long before any close: a fault
  size_t broken = 0;                // typed in part or garbled: a fault
  size_t repeated = 0;              // typed twice or out of order: a fault
  bool Clean() const { return lost == 0 && broken == 0 && repeated == 0; }
};

// `sent_at[i]`: when scan i was written; `open`: when the port was open
// (from the end of an opening to the start of a close); `grace`: how long
// before a close a scan may still be dropped, not yet handed over.
Verdict Judge(const std::string& typed, const std::vector<Clock::time_point>& sent_at,
              const std::vector<Interval>& open, Clock::duration grace);

}  // namespace soak
