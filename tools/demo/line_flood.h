// A device that sends faster than anything can type: a thread writes a text
// into a port's line as fast as the tty takes it, waiting for room whenever
// the tty's queue is full, until the text is out or the flood is stopped.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "tests/serial/pty_folder.h"

namespace demo {

class LineFlood {
 public:
  // Starts sending `text` into `line` at once.
  LineFlood(serial_test::FakeLine& line, std::string text);
  // Stops sending (a port that nobody reads takes nothing more, and a
  // blocking write would never return).
  ~LineFlood();
  LineFlood(const LineFlood&) = delete;
  LineFlood& operator=(const LineFlood&) = delete;

  // The bytes the tty has taken so far: always the start of the text.
  size_t Sent() const { return sent_; }
  const std::string& Text() const { return text_; }

 private:
  void Run();

  serial_test::FakeLine& line_;
  const std::string text_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> sent_{0};
  std::thread thread_;  // last: starts once the rest is ready
};

// `size` letters from 'A'..'Z' (or 'a'..'z' when `upper` is false), the same
// for the same seed.
std::string RandomLetters(size_t size, bool upper, unsigned seed = 11);

}  // namespace demo
