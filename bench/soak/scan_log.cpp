/*
 * Builds numbered scans and checks typed text against what was sent. Judge first walks the text
 * scan by scan, marking each number as seen, then sorts the unseen ones by their time of sending.
 * The number is also the index into sent_at, which links both passes.
 */
#include "bench/soak/scan_log.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace soak {
namespace {

std::optional<uint32_t> ParseScan(const std::string& text, size_t at) {
  if (text.compare(at, 1, "S") != 0 || at + kScanLength > text.size()) return std::nullopt;
  if (text[at + kScanLength - 1] != '\r') return std::nullopt;
  uint32_t value = 0;
  for (size_t i = at + 1; i < at + kScanLength - 1; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return value;
}

}  // namespace

std::string ScanText(uint32_t sequence) {
  char text[16];
  // Up to 99999999 the text is exactly kScanLength long; a ninth digit would break ParseScan's
  // fixed layout.
  std::snprintf(text, sizeof text, "S%08u\r", sequence);
  return text;
}

Verdict Judge(const std::string& typed, const std::vector<Clock::time_point>& sent_at,
              const std::vector<Interval>& open, Clock::duration grace) {
  Verdict verdict;
  verdict.sent = sent_at.size();
  std::vector<bool> seen(sent_at.size(), false);
  std::optional<uint32_t> last;
  for (size_t at = 0; at < typed.size();) {
    const std::optional<uint32_t> scan = ParseScan(typed, at);
    if (!scan || *scan >= sent_at.size()) {
      ++verdict.broken;
      // Resynchronise at the next scan's start.
      const size_t next = typed.find('S', at + 1);
      // Always moves forward, so a garbled stretch counts once up to the next 'S'.
      at = next == std::string::npos ? typed.size() : next;
      continue;
    }
    // Both tests are needed: in 1, 2, 1, 2 the last 2 is above its predecessor, and only seen
    // catches it.
    if ((last && *scan <= *last) || seen[*scan]) {
      ++verdict.repeated;
    } else {
      ++verdict.typed;
    }
    seen[*scan] = true;
    last = scan;
    at += kScanLength;
  }
  for (size_t i = 0; i < sent_at.size(); ++i) {
    if (seen[i]) continue;
    const auto t = sent_at[i];
    const auto during = std::find_if(open.begin(), open.end(),
                                     [&](const Interval& o) { return o.from <= t && t <= o.to; });
    if (during == open.end()) {
      ++verdict.dropped_while_closed;
    } else if (during->to - t <= grace) {
      ++verdict.dropped_at_close;
    } else {
      ++verdict.lost;
    }
  }
  return verdict;
}

}  // namespace soak
