// A program started by the demo or a test, killed and reaped when the object
// goes if it has not ended by then, so that no run leaves one behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace demo {

class ChildProcess {
 public:
  // Starts `argv` (argv[0] a path) in this process's environment changed by
  // `environment`: "NAME=value" sets a variable, a bare "NAME" removes it.
  // Its stdout and stderr are appended to the file `output_path`. Throws
  // std::runtime_error when it cannot be started.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& output_path);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits until the program has ended, `limit` at most. Its exit code, or
  // 128 + the signal that ended it; nothing when it is still running.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit);

  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace demo
