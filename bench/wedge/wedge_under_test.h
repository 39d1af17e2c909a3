// comwedge as a user runs it: the real Linux program on a private Xvfb with
// COM1 on a pseudo-terminal, its pause set, the port opened with the mouse,
// prefix and postfix left empty so that only the scans are typed.
#pragma once

#include <memory>
#include <string>

#include "tools/demo/session.h"

namespace bench {

class WedgeUnderTest {
 public:
  // `program` was built to find its ports in `port_folder`; its output goes
  // to `log`.
  WedgeUnderTest(const std::string& program, const std::string& port_folder, const std::string& log,
                 const std::string& pause_ms);

  demo::Session& Session() { return session_; }
  pid_t Pid() { return session_.Program().Pid(); }

 private:
  demo::Session session_;
};

// CPU seconds (user and system) that a process has used so far.
double ProcessCpuSeconds(pid_t pid);
// A process's resident memory in KiB (VmRSS).
long ResidentKib(pid_t pid);

}  // namespace bench
