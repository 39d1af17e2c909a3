/*
 * Plumbing around client processes, for tests that start them and watch what they write. The free
 * functions share no state. PipedEntry owns a child and the read end of its pipe until it is
 * destroyed; NextLine gathers bytes in buffer_ and hands out one line a call, keeping the rest.
 */
#include "tests/wayland/client_kit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace wayland_test {

void UseEnvironment(const std::vector<std::string>& variables) {
  for (const std::string& variable : variables) {
    // Split at the first '=', so a value may hold more of them: "A=b=c" sets A to "b=c", and "A="
    // sets A to empty where a bare "A" removes it.
    const size_t equals = variable.find('=');
    if (equals == std::string::npos) {
      unsetenv(variable.c_str());
    } else {
      setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
  }
}

std::string FreshLog(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  std::filesystem::remove(path);
  return path;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is asked before the clock, so it runs at least once even with a limit of zero.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::vector<std::string> ChromiumOnWayland(const std::string& user_data_dir,
                                           const std::string& page) {
  return {"/usr/bin/setsid",
          kChromium,
          "--ozone-platform=wayland",
          "--user-data-dir=" + user_data_dir,
          "--no-first-run",
          "--no-default-browser-check",
          "--disable-gpu",
          "--no-sandbox",
          "--password-store=basic",
          "--enable-logging=stderr",
          "--v=0",
          "file://" + page};
}

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' with fewer than two characters after it is copied as it is; "a%20b" becomes "a b".
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

PipedEntry::PipedEntry(const std::string& program, const std::string& title) {
  int fds[2];
  // Close-on-exec keeps both ends out of the started program; dup2 clears the flag on the copy
  // that becomes its standard output.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  pid_ = fork();
  if (pid_ < 0) {
    close(fds[0]);
    close(fds[1]);
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(fds[1], STDOUT_FILENO);
    execl(program.c_str(), program.c_str(), title.c_str(), nullptr);
    _exit(127);
  }
  // While the parent held a write end, read could not report the end of the output after the child
  // is gone.
  close(fds[1]);
  fd_ = fds[0];
}

PipedEntry::~PipedEntry() {
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  close(fd_);
}

std::optional<std::string> PipedEntry::NextLine(std::chrono::milliseconds limit,
                                                const std::function<void()>& serve) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    // Lines already gathered go out before the clock is looked at, even past the deadline.
    const size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      if (line.starts_with("typed:")) return line.substr(6);
      continue;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    if (serve) serve();
    pollfd input{fd_, POLLIN, 0};
    // With `serve`, poll gives up after a millisecond so that it runs again; without, it sleeps
    // for all the time left.
    const int wait = serve ? 1 : static_cast<int>(left.count());
    if (poll(&input, 1, wait) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace wayland_test
