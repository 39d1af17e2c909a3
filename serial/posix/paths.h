// The folders the Linux backend reads and writes, handed to it when it is
// built (posix_backend.h). The program's come from the build (the CMake
// cache variables SERIAL_DEVICE_DIR and SERIAL_LOCK_DIR, default_backend.cpp.in);
// a test passes folders of its own, so that it never touches a real serial
// device or the machine's lock folder.
#pragma once

#include <string>

namespace serial::posix {

struct Paths {
  // Where COM1..COM16 are looked up (device_path.h).
  std::string device;
  // Where the ports' lock files are made (port_lock.h).
  std::string lock;
  // Stands for /sys/class/tty when the backend finds out which devices are
  // the kernel's console: it reads <tty_class>/console/active and
  // <tty_class>/<name>/dev (console.h).
  std::string tty_class = "/sys/class/tty";
  // The process table, where the backend sees who else has a device open
  // (holders.h).
  std::string proc = "/proc";
  // The system's own device nodes, where the kernel's device files live
  // whatever `device` is.
  std::string system_devices = "/dev";
};

// The program's folders, from the build; provided with CreateBackend() by
// the library the program links for it (serial_posix_default).
Paths DefaultPaths();

}  // namespace serial::posix
