// Whether other processes have a device open.
#pragma once

namespace serial::posix {

// Whether a process other than this one has the file that `fd` is open on
// open as well, as far as /proc shows: the descriptors of processes of other
// users are hidden from one that is not root, and then do not count.
// Descriptors of this process are not looked at; within it, the lock and
// the exclusive flag already keep a second opener out. Openings that follow
// each other within 100 ms share one scan, for a second at most
// (holders.cpp).
bool OpenedElsewhere(int fd);

}  // namespace serial::posix
