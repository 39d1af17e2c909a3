/*
 * Observes a serial device through inotify events, through a process's descriptors in /proc, and
 * through brief openings that test the lock or the exclusive flag. DeviceActivity sees only what
 * happens after its construction, so it must exist before the opening it is to report.
 */
#include "tools/demo/port_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace demo {

DeviceActivity::DeviceActivity(const std::string& device)
    : inotify_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
  if (inotify_ < 0) throw std::runtime_error("inotify_init1 failed");
  const std::string target = std::filesystem::canonical(device).string();
  if (inotify_add_watch(inotify_, target.c_str(), IN_OPEN | IN_CLOSE) < 0) {
    close(inotify_);
    throw std::runtime_error("cannot watch " + target);
  }
}

DeviceActivity::~DeviceActivity() {
  close(inotify_);
}

// The quiet time counts from this call and starts again with each batch of events. With `quiet` at
// 1500 ms and the last event read after 400 ms, it returns true at about 1900 ms. opened_ stays
// set, so a later call needs only the quiet.
bool DeviceActivity::WaitForOpenedThenQuiet(std::chrono::milliseconds quiet,
                                            std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  auto last_activity = Clock::now();
  while (true) {
    const auto now = Clock::now();
    if (opened_ && now - last_activity >= quiet) return true;
    if (now >= deadline) return false;
    pollfd ready{inotify_, POLLIN, 0};
    // The short timeout lets the quiet time and the deadline be checked even when no event comes.
    poll(&ready, 1, 20);
    alignas(inotify_event) char buffer[4096];
    ssize_t got = 0;
    // The descriptor is non-blocking, so read fails once the queue is empty and ends this loop.
    while ((got = read(inotify_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) opened_ = true;
        // Records vary in length: a fixed header, then `len` bytes of name.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      last_activity = Clock::now();
    }
  }
}

bool PortIsHeld(const std::string& device) {
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == EBUSY;
  // Without LOCK_NB this would wait until the holder lets go.
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // lets go of the lock, if it was taken here
  return held;
}

bool ProcessHasOpen(int pid, const std::string& device) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(device, error);
  if (error) return false;
  const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code ignored;
    // A descriptor closed during the listing yields an empty path, which does not match.
    if (std::filesystem::read_symlink(entry.path(), ignored) == target) return true;
  }
  return false;
}

bool PortIsExclusive(const std::string& device) {
  // Read-only and without a lock: only looks.
  const int fd = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // A tty that refuses the opening as busy has already given the answer.
  if (fd < 0) return errno == EBUSY;
  int exclusive = 0;
  const int result = ioctl(fd, TIOCGEXCL, &exclusive);
  close(fd);
  if (result != 0) throw std::runtime_error("TIOCGEXCL failed on " + device);
  return exclusive != 0;
}

}  // namespace demo
