#include "serial/posix/device_path.h"

#include <array>
#include <charconv>
#include <mutex>

#include "serial/posix/testing.h"

#ifndef COMWEDGE_SERIAL_DEVICE_DIR
#define COMWEDGE_SERIAL_DEVICE_DIR "/dev"
#endif

namespace serial::posix {
namespace {

struct DeviceRange {
  const char* prefix;
  int count;
};

// In COM order: COM1 is the first device of the first range.
constexpr std::array kRanges{
    DeviceRange{"ttyACM", 8},
    DeviceRange{"ttyUSB", 4},
    DeviceRange{"ttyS", 4},
};

// Test seam only (testing.h). Guarded because a port-scan thread may open
// ports while a test's main thread is still setting things up.
std::mutex folder_mutex;
std::string folder_for_testing;

std::string DeviceFolder() {
  std::lock_guard lock(folder_mutex);
  return folder_for_testing.empty() ? COMWEDGE_SERIAL_DEVICE_DIR : folder_for_testing;
}

}  // namespace

void SetDeviceFolderForTesting(std::string folder) {
  std::lock_guard lock(folder_mutex);
  folder_for_testing = std::move(folder);
}

std::string DevicePath(const std::string& port_name) {
  if (port_name.rfind("COM", 0) != 0) return {};
  int number = 0;
  const char* first = port_name.data() + 3;
  const char* last = port_name.data() + port_name.size();
  const auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc{} || end != last || number < 1) return {};

  int index = number - 1;
  for (const DeviceRange& range : kRanges) {
    if (index < range.count) {
      return DeviceFolder() + "/" + range.prefix + std::to_string(index);
    }
    index -= range.count;
  }
  return {};
}

}  // namespace serial::posix
