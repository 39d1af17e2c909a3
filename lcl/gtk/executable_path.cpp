#include "lcl/gtk/executable_path.h"

#include <errno.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace lcl::gtk {
namespace {

// The kernel marks a program file removed or replaced since the start.
constexpr std::string_view kDeletedMark = " (deleted)";

}  // namespace

std::string ExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return program_invocation_name;
    if (static_cast<size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(length));
      if (path.ends_with(kDeletedMark)) path.resize(path.size() - kDeletedMark.size());
      return path;
    }
    buffer.resize(buffer.size() * 2);  // may have been cut short
  }
}

}  // namespace lcl::gtk
