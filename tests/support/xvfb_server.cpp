#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/unique_fd.h"

namespace test_support {
namespace {

constexpr int kChildDisplayFd = 3;
constexpr auto kStartTimeout = std::chrono::seconds(10);

// Reads the display number line that Xvfb writes once it is ready.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
      throw std::runtime_error("Xvfb did not report a display within 10 s");
    }
    char buffer[32];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) throw std::runtime_error("Xvfb ended before reporting a display");
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') return number;
      number += buffer[i];
    }
  }
}

}  // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& extra_arguments, const std::string& screen) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  const UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  const UniqueFd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
  const std::string fd_text = std::to_string(kChildDisplayFd);
  std::vector<const char*> argv = {"Xvfb",      "-displayfd", fd_text.c_str(),
                                   "-nolisten", "tcp",        "-noreset",
                                   "-screen",   "0",          screen.c_str()};
  for (const std::string& argument : extra_arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The server must not outlive a test program that crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (write_end.get() == kChildDisplayFd) {
      fcntl(kChildDisplayFd, F_SETFD, 0);
    } else {
      dup2(write_end.get(), kChildDisplayFd);
    }
    // Xvfb and its keymap compiler are chatty about keysyms they lack.
    dup2(null.get(), STDOUT_FILENO);
    dup2(null.get(), STDERR_FILENO);
    execvp("Xvfb", const_cast<char* const*>(argv.data()));
    _exit(127);
  }

  // Only the child writes; with this end closed, a server that dies shows
  // as the end of the pipe rather than as a wait for the timeout.
  write_end.Reset();
  try {
    display_name_ = ":" + ReadDisplayNumber(read_end.get());
  } catch (...) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw;
  }
}

XvfbServer::~XvfbServer() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace test_support
