/*
 * Polls a growing log, rereading the whole file each pass and resuming where the last taken line
 * ended.
 */
#include "tests/wayland/line_reader.h"

#include <thread>

#include "tests/wayland/client_kit.h"

namespace wayland_test {

std::optional<std::string> LineReader::Next(const std::string& marker,
                                            std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::string text = ReadWholeFile(path_);
    size_t end;
    // A line still lacking its end stays unconsumed until a later pass.
    while ((end = text.find('\n', consumed_)) != std::string::npos) {
      const std::string line = text.substr(consumed_, end - consumed_);
      // Skipped lines are used up too: a later call with another marker misses them.
      consumed_ = end + 1;
      const size_t at = line.find(marker);
      if (at != std::string::npos) return line.substr(at + marker.size());
    }
    // Tested after reading, so a zero limit still finds a line already written.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace wayland_test
