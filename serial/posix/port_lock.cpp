#include "serial/posix/port_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "serial/device.h"
#include "serial/posix/fail.h"
#include "serial/posix/unique_fd.h"

namespace serial::posix {
namespace {

// A lock that names no process may be one that its owner has made and not
// yet written; only an older one is taken for left over.
constexpr time_t kUnwrittenLockSeconds = 2;

enum class Owner { kNone, kLive, kGone };

// The process number a lock file names: ASCII digits with blanks around
// them, or, from old programs, four bytes of binary. -1: none.
pid_t ParseOwner(const char* text, ssize_t size) {
  ssize_t at = 0;
  while (at < size && (text[at] == ' ' || text[at] == '\t')) ++at;
  int64_t pid = 0;
  const ssize_t first_digit = at;
  while (at < size && text[at] >= '0' && text[at] <= '9' && pid <= INT32_MAX) {
    pid = pid * 10 + (text[at] - '0');
    ++at;
  }
  if (at > first_digit) {
    while (at < size && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r')) ++at;
    if (at == size && pid > 0 && pid <= INT32_MAX) return static_cast<pid_t>(pid);
    return -1;
  }
  if (size == 4) {
    int32_t binary = 0;
    std::memcpy(&binary, text, sizeof binary);
    if (binary > 0) return binary;
  }
  return -1;
}

bool IsAlive(pid_t pid) {
  // EPERM: it exists, but belongs to someone we may not signal.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Who holds the lock file at `path`, if there is one.
Owner OwnerOf(const std::string& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!file) return errno == ENOENT ? Owner::kNone : Owner::kLive;
  char text[64];
  const ssize_t size = ::read(file.get(), text, sizeof text);
  const pid_t pid = size > 0 ? ParseOwner(text, size) : -1;
  if (pid > 0) return IsAlive(pid) ? Owner::kLive : Owner::kGone;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Owner::kLive;
  const time_t age = std::time(nullptr) - info.st_mtim.tv_sec;
  return age < kUnwrittenLockSeconds && age > -kUnwrittenLockSeconds ? Owner::kLive : Owner::kGone;
}

[[noreturn]] void ThrowHeld() {
  ThrowError(step::kOpen, EBUSY);
}

}  // namespace

std::string LockPath(const std::string& folder, const std::string& device_path) {
  const size_t slash = device_path.rfind('/');
  const std::string name = slash == std::string::npos ? device_path : device_path.substr(slash + 1);
  return folder + "/LCK.." + name;
}

PortLock PortLock::Take(const std::string& folder, const std::string& device_path) {
  const std::string path = LockPath(folder, device_path);
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));

  // A few rounds: each removes one stale lock, or finds that the lock went
  // away between our attempt and our look. A lock that keeps coming back
  // is someone else's at work.
  for (int round = 0; round < 3; ++round) {
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file) {
      struct stat info {};
      if (::write(file.get(), text, static_cast<size_t>(length)) != length ||
          ::fstat(file.get(), &info) != 0) {
        // A lock we could not write would look unwritten for a while and
        // then stale: better none.
        ::unlink(path.c_str());
        return PortLock();
      }
      return PortLock(path, info.st_dev, info.st_ino);
    }
    const bool exists = errno == EEXIST;
    switch (OwnerOf(path)) {
      case Owner::kLive:
        ThrowHeld();
      case Owner::kNone:
        // No folder, or one we may not write to, and no lock in it.
        if (!exists) return PortLock();
        break;
      case Owner::kGone:
        if (!exists) return PortLock();
        // A stale lock we may not remove (a sticky folder, another
        // user's file) stands for no one: go on without a lock.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return PortLock();
        break;
    }
  }
  ThrowHeld();
}

PortLock::PortLock(PortLock&& other) noexcept
    : path_(std::exchange(other.path_, {})), device_(other.device_), inode_(other.inode_) {}

PortLock& PortLock::operator=(PortLock&& other) noexcept {
  if (this != &other) {
    Release();
    path_ = std::exchange(other.path_, {});
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

PortLock::~PortLock() {
  Release();
}

void PortLock::Release() noexcept {
  if (path_.empty()) return;
  // Only our own file: someone may have taken ours for stale (a process
  // number reused in another PID namespace) and put theirs in its place.
  struct stat info {};
  if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) {
    ::unlink(path_.c_str());
  }
  path_.clear();
}

}  // namespace serial::posix
