// Test seams of the POSIX backend. Only tests call these; the program never
// does. Each replaces a folder the backend reads, so a test can run against
// pseudo-terminals of its own instead of real serial devices. An empty text
// brings back the built-in folder. Set them before opening any port.
#pragma once

#include <string>

namespace serial::posix {

// The folder in which COM1..COM16 are looked up (built in: the CMake cache
// variable SERIAL_DEVICE_DIR, /dev by default).
void SetDeviceFolderForTesting(std::string folder);

// The folder in which the ports' lock files are made (built in: the CMake
// cache variable SERIAL_LOCK_DIR, /var/lock by default).
void SetLockFolderForTesting(std::string folder);

// The folder that stands for /sys/class/tty when the backend finds out
// which devices are the kernel's console: it reads <folder>/console/active
// and <folder>/<name>/dev.
void SetTtyClassFolderForTesting(std::string folder);

}  // namespace serial::posix
