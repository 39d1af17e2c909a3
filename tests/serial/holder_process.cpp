/*
 * Forks a child that opens a device and keeps it open, so tests have a real second process in the
 * port's way. The child reports its result through one pipe; the parent holds the write end of
 * another, whose closing tells the child to end. The constructor returns only after a reported
 * success, and Stop cleans up for both the destructor and a failed start.
 */
#include "tests/serial/holder_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace serial_test {
namespace {

constexpr uid_t kNobody = 65534;
// Longer than a /proc scan is used again for (serial/posix/holders.cpp).
constexpr auto kScanNoteLife = std::chrono::milliseconds(150);

// Runs in the child, where only async-signal-safe calls may be made: the
// parent has threads. Returns 0 or the errno of the step that failed.
int HoldDevice(const char* path, Holding holding) {
  // Groups go first: once setuid has given up root, setgroups would be refused.
  if (holding.as_nobody) {
    const gid_t none[1] = {kNobody};
    if (::setgroups(1, none) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      return errno;
    }
  }
  if (*path == '\0') return 0;
  const int fd = ::open(path, O_RDWR | O_NOCTTY);
  if (fd < 0) return errno;
  if (holding.exclusive && ::ioctl(fd, TIOCEXCL) != 0) return errno;
  return 0;  // the descriptor stays open until the process ends
}

}  // namespace

HolderProcess::HolderProcess(const std::string& path, Holding holding) {
  int ready[2];
  int hold[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (::pipe2(hold, O_CLOEXEC) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    throw std::runtime_error("pipe");
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(hold[1]);
    const int result = HoldDevice(path.c_str(), holding);
    [[maybe_unused]] const ssize_t written = ::write(ready[1], &result, sizeof result);
    char byte = 0;
    // No byte is ever sent here: read returns 0 at end of file, which needs the child's own copy
    // of hold[1] closed above.
    while (::read(hold[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  hold_ = hold[1];
  int result = -1;
  const ssize_t got = pid_ > 0 ? ::read(ready[0], &result, sizeof result) : -1;
  ::close(ready[0]);
  if (got != sizeof result || result != 0) {
    // The destructor does not run when the constructor throws, so the pipe end and the child are
    // dealt with here.
    Stop();
    throw std::runtime_error("the holder could not open " + path + ": " +
                             (got == sizeof result ? std::strerror(result) : "did not start"));
  }
  std::this_thread::sleep_for(kScanNoteLife);
}

HolderProcess::~HolderProcess() {
  Stop();
}

void HolderProcess::Stop() noexcept {
  if (hold_ >= 0) ::close(hold_);
  hold_ = -1;
  if (pid_ > 0) {
    ::waitpid(pid_, nullptr, 0);
    std::this_thread::sleep_for(kScanNoteLife);
  }
  pid_ = -1;
}

// Reaping matters: an unreaped child would still count as an existing process.
pid_t GoneProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  if (pid < 0) throw std::runtime_error("fork");
  ::waitpid(pid, nullptr, 0);
  return pid;
}

}  // namespace serial_test
