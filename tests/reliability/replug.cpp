#include "tests/reliability/replug.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace reliability {

using serial::posix::UniqueFd;

serial_test::FakeLine Replug(const std::string& folder, const std::string& device_name,
                             bool hold_port) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    throw std::system_error(errno, std::generic_category(), "openpty");
  }
  UniqueFd master_fd(master);
  UniqueFd slave_fd(slave);
  // As in PtyFolder: the writer must never hang a test on a full buffer.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // Never handed down to a program a test starts: a copy of the master
  // there would keep the line up when the test pulls the device out.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  const std::string slave_path = ttyname(slave);
  if (!hold_port) slave_fd.Reset();
  const std::filesystem::path link = std::filesystem::path(folder) / device_name;
  std::filesystem::remove(link);
  std::filesystem::create_symlink(slave_path, link);
  return serial_test::FakeLine(std::move(master_fd), std::move(slave_fd), slave_path);
}

void Unplug(serial_test::FakeLine& line, const std::string& folder,
            const std::string& device_name) {
  line.HangUp();
  std::filesystem::remove(std::filesystem::path(folder) / device_name);
}

}  // namespace reliability
