// Where the running program file lies.
#pragma once

#include <string>

namespace lcl::gtk {

// The program file's path as the kernel knows it (/proc/self/exe). A copy
// renamed before it was started reports its new name; a symbolic link
// reports the file it points to. When /proc is missing, the name the
// program was started under.
std::string ExecutablePath();

}  // namespace lcl::gtk
