// On many machines, this one included, the first on-board UART (ttyS0,
// which the table maps to COM13) is the kernel's console. Opening it would
// already be harmful: the open raises DTR and RTS on a real UART, and the
// component would then switch the line to raw 9600 baud and swallow what the
// kernel and getty print there. So such a device is refused before it is
// opened at all, as if it were held by another program.
//
// The console may be named through a symbolic link (a folder of links to
// the real devices is how the tests and SERIAL_DEVICE_DIR setups work), so
// the comparison is by device number, not by name: the number of the file
// the link resolves to against the "major:minor" that sysfs gives for each
// console named in console/active.
#include "serial/posix/console.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace serial::posix {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The device number sysfs gives in <class>/<name>/dev, or none.
bool SysfsDeviceNumber(const std::string& class_folder, const std::string& name, dev_t& number) {
  unsigned major_number = 0;
  unsigned minor_number = 0;
  const std::string text = ReadFile(class_folder + "/" + name + "/dev");
  if (std::sscanf(text.c_str(), "%u:%u", &major_number, &minor_number) != 2) return false;
  number = makedev(major_number, minor_number);
  return true;
}

}  // namespace

bool IsConsoleDevice(const std::string& path, const Paths& paths) {
  struct stat device {};
  if (::stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return false;

  const std::string& class_folder = paths.tty_class;
  std::istringstream active(ReadFile(class_folder + "/console/active"));
  std::string name;
  while (active >> name) {
    dev_t console = 0;
    if (SysfsDeviceNumber(class_folder, name, console) && console == device.st_rdev) return true;
    // Without the sysfs entry, fall back on the device node of that name.
    struct stat node {};
    if (::stat((paths.system_devices + "/" + name).c_str(), &node) == 0 && S_ISCHR(node.st_mode) &&
        node.st_rdev == device.st_rdev) {
      return true;
    }
  }
  return false;
}

}  // namespace serial::posix
