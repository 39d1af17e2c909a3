// The lock file that serial programs on Linux take before they open a
// device: LCK..<device name> in the system's lock folder, holding the
// owner's process number as ten ASCII characters, right-aligned, and a line
// end. A lock whose process is gone is stale and is removed.
#pragma once

#include <sys/types.h>

#include <string>

namespace serial::posix {

class PortLock {
 public:
  // Holds nothing.
  PortLock() = default;
  // Takes the lock for the device file at `device_path` in `folder` (its own name, not
  // that of a file a link leads to, names the lock). Throws EComPort with
  // EBUSY when a live process holds it. Where the lock folder is missing or
  // cannot be written to, no lock is taken, but a live lock found there
  // still refuses.
  static PortLock Take(const std::string& folder, const std::string& device_path);

  PortLock(PortLock&& other) noexcept;
  PortLock& operator=(PortLock&& other) noexcept;
  PortLock(const PortLock&) = delete;
  PortLock& operator=(const PortLock&) = delete;
  // Removes the lock file if it is still the one this object made.
  ~PortLock();

  // The lock file's path, or an empty text when no lock was taken.
  const std::string& path() const { return path_; }

 private:
  PortLock(std::string path, dev_t device, ino_t inode)
      : path_(std::move(path)), device_(device), inode_(inode) {}
  void Release() noexcept;

  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// The lock file's path in `folder` for the device file at `device_path`.
std::string LockPath(const std::string& folder, const std::string& device_path);

}  // namespace serial::posix
