/*
 * Opens a terminal pair, makes the slave raw before recording its path, then feeds the master
 * piece by piece.
 */
#include "bench/wedge/raw_pty.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace bench {

RawPty::RawPty() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    throw std::system_error(errno, std::generic_category(), "openpty");
  }
  master_ = test_support::UniqueFd(master);
  slave_ = test_support::UniqueFd(slave);
  termios settings{};
  tcgetattr(slave, &settings);
  // Without raw mode the tty would turn CR into LF and hold input until a line ends.
  cfmakeraw(&settings);
  tcsetattr(slave, TCSANOW, &settings);
  slave_path_ = ttyname(slave);
}

void RawPty::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno != EINTR && errno != EAGAIN) {
        throw std::system_error(errno, std::generic_category(), "write to pty master");
      }
      // Retries after at most 100 ms whatever poll returns, with no overall limit.
      pollfd room{master_.get(), POLLOUT, 0};
      poll(&room, 1, 100);
      continue;
    }
    // If 10 of 14 bytes were taken, the last 4 remain.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace bench
