// Whether other processes have a device open.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "serial/posix/paths.h"

namespace serial::posix {

// The last look at /proc, kept by one component between its openings.
// Openings that follow each other within 100 ms go by it, for one second at
// most (holders.cpp). Used only by the thread that controls the component.
class HolderNote {
 public:
  explicit HolderNote(const Paths& paths) : paths_(paths) {}

  // Whether a process other than this one has the device file `link`
  // (where /proc/self/fd shows our descriptor leads) open as well.
  bool OpenElsewhere(const std::string& link);
  const Paths& paths() const { return paths_; }

 private:
  const Paths& paths_;  // the backend's, which outlives every opener
  std::chrono::steady_clock::time_point taken_;
  std::chrono::steady_clock::time_point used_;
  bool valid_ = false;
  std::vector<std::string> devices_;  // sorted
};

// Whether a process other than this one has the file that `fd` is open on
// open as well, as far as the process table (`note`'s paths) shows: the descriptors of processes of
// other users are hidden from one that is not root, and then do not count. Descriptors of this
// process are not looked at; within it, the lock and the exclusive flag already keep a second
// opener out. `note` may carry an earlier look.
bool OpenedElsewhere(int fd, HolderNote& note);

}  // namespace serial::posix
