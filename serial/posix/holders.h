// Whether other processes have a device open.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "serial/device.h"

namespace serial::posix {

// The last look at /proc, kept by one component between its openings.
// Openings that follow each other within 100 ms go by it, for one second at
// most (holders.cpp). Used only by the thread that controls the component.
class HolderNote final : public OpenMemo {
 public:
  // Whether a process other than this one has the device file `link`
  // (where /proc/self/fd shows our descriptor leads) open as well.
  bool OpenElsewhere(const std::string& link);

 private:
  std::chrono::steady_clock::time_point taken_;
  std::chrono::steady_clock::time_point used_;
  bool valid_ = false;
  std::vector<std::string> devices_;  // sorted
};

// Whether a process other than this one has the file that `fd` is open on
// open as well, as far as /proc shows: the descriptors of processes of other
// users are hidden from one that is not root, and then do not count.
// Descriptors of this process are not looked at; within it, the lock and
// the exclusive flag already keep a second opener out. `note` may carry an
// earlier look; with none, /proc is looked at afresh.
bool OpenedElsewhere(int fd, HolderNote* note);

}  // namespace serial::posix
