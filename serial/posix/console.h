// Which devices the kernel uses as its console.
#pragma once

#include <string>

#include "serial/posix/paths.h"

namespace serial::posix {

// Whether the character device at `path` (symbolic links followed) is one
// of the kernel's consoles, as listed in <paths.tty_class>/console/active.
// Looks at the file only; never opens it.
bool IsConsoleDevice(const std::string& path, const Paths& paths);

}  // namespace serial::posix
