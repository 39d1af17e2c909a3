// The floor: the least any wedge can do. A thread reads a tty and, for every
// chunk, sends the key events of its bytes through XTest (Shift around the
// characters that need it, Return for CR) and flushes once per chunk.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "tests/support/unique_fd.h"

struct _XDisplay;

namespace bench {

class XTestFloor {
 public:
  XTestFloor(const std::string& display_name, const std::string& tty_path);
  ~XTestFloor();
  XTestFloor(const XTestFloor&) = delete;
  XTestFloor& operator=(const XTestFloor&) = delete;

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const;
  };
  struct Key {
    unsigned code = 0;  // 0: no key types this byte
    bool shifted = false;
  };
  void Run();

  std::unique_ptr<_XDisplay, DisplayCloser> display_;
  Key keys_[256];
  unsigned shift_ = 0;
  test_support::UniqueFd tty_;
  test_support::UniqueFd stop_read_;
  test_support::UniqueFd stop_write_;
  std::thread thread_;  // last: starts when everything else is ready
};

}  // namespace bench
