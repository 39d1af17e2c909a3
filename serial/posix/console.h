// Which devices the kernel uses as its console.
#pragma once

#include <string>

namespace serial::posix {

// Whether the character device at `path` (symbolic links followed) is one
// of the kernel's consoles, as listed in /sys/class/tty/console/active.
// Looks at the file only; never opens it.
bool IsConsoleDevice(const std::string& path);

}  // namespace serial::posix
