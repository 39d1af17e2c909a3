// What can be seen of a serial port from outside the program that uses it:
// who opens the device file, and whether someone holds it.
#pragma once

#include <chrono>
#include <string>

namespace demo {

// Watches a device file for being opened and closed (inotify), to tell from
// outside when the program's port scan, which opens every port it can, is
// over. Watching opens nothing.
class DeviceActivity {
 public:
  // `device` may be a symbolic link; the file it leads to is watched.
  explicit DeviceActivity(const std::string& device);
  ~DeviceActivity();
  DeviceActivity(const DeviceActivity&) = delete;
  DeviceActivity& operator=(const DeviceActivity&) = delete;

  // Waits until the device has been opened at least once since this object
  // was made and then left alone for `quiet`; false when `limit` passed
  // first.
  bool WaitForOpenedThenQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);

 private:
  int inotify_ = -1;
  bool opened_ = false;
};

// Whether another open file holds the device's exclusive lock (flock), the
// lock serial programs on Linux take, or whether it cannot be opened at all
// (a tty made exclusive refuses those who are not root). Opening it this
// way takes nothing from its holder; a caller must not do it while a port
// scan runs, which would find the port busy.
bool PortIsHeld(const std::string& device);

// Whether process `pid` has the device open, as /proc shows. Unlike
// PortIsHeld this opens nothing, so it may be asked while the program opens
// the port: a descriptor of ours at that moment would make the program find
// the port held by another process.
bool ProcessHasOpen(int pid, const std::string& device);

// Whether the tty's exclusive flag (TIOCEXCL) is set. It belongs to the
// tty, not to an open file, and outlives a holder that does not clear it.
bool PortIsExclusive(const std::string& device);

}  // namespace demo
