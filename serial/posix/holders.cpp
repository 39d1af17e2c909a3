// The scan reads the links in /proc/<pid>/fd, which name the file each
// descriptor is open on, and compares them with the link of our own
// descriptor: one readlink per descriptor on the machine, no stat, and no
// open of anyone's files.
//
// That is a millisecond or more, tens of them on a busy machine, and the
// port scan at start-up opens ports 255 times in a row (numbers above 16
// fall back to COM1). So one scan notes what every other process has open
// under /dev, and a component's openings that follow each other within
// 100 ms go by that note, for one second at most. An opening after a user's
// click comes long after the port scan's last one, and finds the note
// expired.
#include "serial/posix/holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace serial::posix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kNoteGap = std::chrono::milliseconds(100);
constexpr auto kNoteLife = std::chrono::seconds(1);

struct DirCloser {
  void operator()(DIR* folder) const { ::closedir(folder); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

// Where a descriptor link leads, or an empty text.
std::string LinkTarget(int folder, const char* name) {
  char target[512];
  const ssize_t length = ::readlinkat(folder, name, target, sizeof target);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return {};
  return std::string(target, static_cast<size_t>(length));
}

bool IsNumber(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

// The device files that processes other than this one have open, sorted.
std::vector<std::string> DevicesOpenElsewhere(const Paths& paths) {
  std::vector<std::string> devices;
  const std::string device_prefix = paths.system_devices + "/";
  UniqueDir proc(::opendir(paths.proc.c_str()));
  if (!proc) return devices;  // without /proc there is nothing to see
  const std::string own_pid = std::to_string(::getpid());
  while (const dirent* process = ::readdir(proc.get())) {
    if (!IsNumber(process->d_name) || own_pid == process->d_name) continue;
    const std::string fd_folder = std::string(process->d_name) + "/fd";
    // Gone by now, or another user's and hidden from us.
    const int opened =
        ::openat(::dirfd(proc.get()), fd_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) continue;
    UniqueDir descriptors(::fdopendir(opened));
    if (!descriptors) {
      ::close(opened);
      continue;
    }
    const int folder = ::dirfd(descriptors.get());
    while (const dirent* descriptor = ::readdir(descriptors.get())) {
      if (!IsNumber(descriptor->d_name)) continue;
      std::string target = LinkTarget(folder, descriptor->d_name);
      if (target.rfind(device_prefix, 0) == 0) devices.push_back(std::move(target));
    }
  }
  std::sort(devices.begin(), devices.end());
  return devices;
}

}  // namespace

bool HolderNote::OpenElsewhere(const std::string& link) {
  const Clock::time_point now = Clock::now();
  const bool fresh = valid_ && now - used_ < kNoteGap && now - taken_ < kNoteLife;
  used_ = now;
  // Only a "nobody" is taken from the note: the pseudo-terminal or device
  // behind a name may be a new one by now under a number the note still
  // lists for someone else's old one, and a port is refused only on a look
  // taken now.
  if (fresh && !std::binary_search(devices_.begin(), devices_.end(), link)) return false;
  devices_ = DevicesOpenElsewhere(paths_);
  taken_ = Clock::now();
  valid_ = true;
  return std::binary_search(devices_.begin(), devices_.end(), link);
}

bool OpenedElsewhere(int fd, HolderNote& note) {
  const std::string self = note.paths().proc + "/self/fd/" + std::to_string(fd);
  char target[512];
  const ssize_t length = ::readlink(self.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return false;
  const std::string link(target, static_cast<size_t>(length));
  return note.OpenElsewhere(link);
}

}  // namespace serial::posix
