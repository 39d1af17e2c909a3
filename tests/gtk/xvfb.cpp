#include "xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

extern char** environ;

namespace gtk_test {
namespace {

// Both ends of a pipe, closed on destruction.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() {
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the write end goes to Xvfb
  }
  ~Pipe() { CloseBoth(); }
  void CloseWrite() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  void CloseBoth() {
    if (fds[0] >= 0) close(fds[0]);
    fds[0] = -1;
    CloseWrite();
  }
};

// posix_spawn file actions, destroyed with the object.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

Xvfb::Xvfb() {
  Pipe pipe;
  const std::string fd = std::to_string(pipe.fds[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd,  "-nolisten",
                                   "tcp",  "-screen",    "0", "1280x1024x24"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  FileActions files;
  posix_spawn_file_actions_addopen(&files.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid_, "Xvfb", &files.actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start Xvfb");
  }
  pipe.CloseWrite();

  // Xvfb writes the display number once it accepts clients; a server that
  // fails closes the pipe instead.
  std::string number;
  char c;
  while (read(pipe.fds[0], &c, 1) == 1 && c != '\n') number += c;
  if (number.empty()) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  display_ = ":" + number;
}

Xvfb::~Xvfb() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace gtk_test
