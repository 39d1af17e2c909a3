// A pseudo-terminal in raw mode for the benchmark's own readers (the XTest
// floor and the socat pipeline): the far end writes into the master side,
// the reader opens the slave by its path.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/unique_fd.h"

namespace bench {

class RawPty {
 public:
  RawPty();
  // Writes every byte, waiting for room when the tty's queue is full.
  void Write(std::string_view bytes);
  const std::string& SlavePath() const { return slave_path_; }

 private:
  test_support::UniqueFd master_;
  // Held so that the tty and its raw settings stay while readers come and go.
  test_support::UniqueFd slave_;
  std::string slave_path_;
};

}  // namespace bench
