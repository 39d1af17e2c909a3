// Another process that holds a port the way programs that know nothing of
// serial locks do: a plain open() of the device file, no lock file, no
// flock. Optionally as the unprivileged user "nobody", and optionally with
// the tty made exclusive (TIOCEXCL), as some terminal programs do.
#pragma once

#include <sys/types.h>

#include <string>

namespace serial_test {

struct Holding {
  bool as_nobody = false;
  bool exclusive = false;
};

class HolderProcess {
 public:
  // Starts the process and returns once it has the device at `path` open.
  // An empty `path`: a live process that holds nothing. Throws
  // std::runtime_error when the process cannot start or open the device.
  //
  // A port opening within 100 ms of the one before goes by that one's scan
  // of /proc (the port scan opens ports hundreds of times in a row), so
  // both ends wait that out: the next opening sees the holder come and go.
  explicit HolderProcess(const std::string& path, Holding holding = {});
  // Ends the process and waits for it.
  ~HolderProcess();
  HolderProcess(const HolderProcess&) = delete;
  HolderProcess& operator=(const HolderProcess&) = delete;

  pid_t pid() const { return pid_; }

 private:
  void Stop() noexcept;

  pid_t pid_ = -1;
  int hold_ = -1;  // the process holds on until this is closed
};

// The number of a process that has ended and been reaped.
pid_t GoneProcess();

}  // namespace serial_test
