/*
 * Builds a temporary folder in which device names are symbolic links to pseudo-terminals, and puts
 * a backend in use that looks for devices and lock files there. Tests play the far end of a line
 * through the master side, while the port under test opens the slave through its link. Failed
 * system calls surface as std::system_error carrying errno.
 */
#include "tests/serial/pty_folder.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "serial/posix/posix_backend.h"

namespace serial_test {

using serial::posix::UniqueFd;

namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// mkdtemp replaces the X's inside the string itself, so the same string is the finished path.
std::string MakeFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "comwedge-serial-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
  return pattern;
}

}  // namespace

FakeLine::FakeLine(UniqueFd master, UniqueFd slave, std::string slave_path)
    : master_(std::move(master)), slave_(std::move(slave)), slave_path_(std::move(slave_path)) {}

// Sends the rest after a partial write: if 10 of 14 bytes fit, the next round offers the last 4. A
// full buffer is retried every millisecond with no time limit, so something has to drain the port.
void FakeLine::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        ::usleep(1000);
        continue;
      }
      Fail("write to pty master");
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// One attempt only: 0 means a full buffer or an interrupted call, and a partial count leaves the
// rest to the caller.
size_t FakeLine::TryWrite(std::string_view bytes) {
  const ssize_t n = ::write(master_.get(), bytes.data(), bytes.size());
  if (n < 0) {
    if (errno == EAGAIN || errno == EINTR) return 0;
    Fail("write to pty master");
  }
  return static_cast<size_t>(n);
}

termios FakeLine::Settings() const {
  termios settings{};
  if (::tcgetattr(master_.get(), &settings) != 0) Fail("tcgetattr on pty master");
  return settings;
}

void FakeLine::SetSettings(const termios& settings) {
  if (::tcsetattr(master_.get(), TCSANOW, &settings) != 0) Fail("tcsetattr on pty master");
}

int FakeLine::QueuedForPort() const {
  int count = 0;
  if (::ioctl(slave_.get(), FIONREAD, &count) != 0) Fail("FIONREAD on pty slave");
  return count;
}

bool FakeLine::IsExclusive() const {
  int exclusive = 0;
  if (::ioctl(slave_.get(), TIOCGEXCL, &exclusive) != 0) Fail("TIOCGEXCL on pty slave");
  return exclusive != 0;
}

void FakeLine::HangUp() {
  master_.Reset();
}

// The lock files go into the folder too, never into the machine's lock
// folder.
PtyFolder::PtyFolder(const std::vector<std::string>& device_names, bool hold_ports)
    : path_(MakeFolder()),
      paths_{.device = path_, .lock = path_},
      backend_(serial::posix::MakeBackend(paths_)) {
  for (const std::string& name : device_names) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) Fail("openpty");
    // Owned at once, so that an exception further down closes both ends.
    UniqueFd master_fd(master);
    UniqueFd slave_fd(slave);
    // The writer must never hang a test on a full buffer: Write retries.
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // Never handed down to a program a test starts: a copy of the master
    // there would keep the line up when the test pulls the device out.
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    const std::string slave_path = ::ttyname(slave);
    // Only after ttyname, which needs the slave open to find its path.
    if (!hold_ports) slave_fd.Reset();
    std::filesystem::create_symlink(slave_path, path_ + "/" + name);
    lines_.emplace(name, FakeLine(std::move(master_fd), std::move(slave_fd), slave_path));
  }
}

// Affects only where the backend looks: the links stay in path_, which is also still the folder
// removed at the end.
void PtyFolder::SetPaths(serial::posix::Paths paths) {
  paths_ = std::move(paths);
  backend_.Replace(serial::posix::MakeBackend(paths_));
}

PtyFolder::~PtyFolder() {
  // The error_code form keeps a failed removal from throwing out of the destructor. Links are
  // removed, not the devices they point to.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace serial_test
