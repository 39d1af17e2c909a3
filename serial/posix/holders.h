// Whether other processes have a device open.
#pragma once

namespace serial::posix {

// Whether a process other than this one has the file that `fd` is open on
// open as well, as far as /proc shows: the descriptors of processes of other
// users are hidden from one that is not root, and then do not count.
// Descriptors of this process are not looked at; within it, the lock and
// the exclusive flag already keep a second opener out. A scan that ended
// less than 100 ms before is used again (holders.cpp).
bool OpenedElsewhere(int fd);

}  // namespace serial::posix
