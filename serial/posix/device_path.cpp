/*
 * Finds the device file by arithmetic over a table of ranges, without checking that the file
 * exists.
 */
#include "serial/posix/device_path.h"

#include <array>
#include <charconv>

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

}  // namespace

std::string DevicePath(const std::string& folder, const std::string& port_name) {
  if (port_name.rfind("COM", 0) != 0) return {};
  int number = 0;
  const char* first = port_name.data() + 3;
  const char* last = port_name.data() + port_name.size();
  const auto [end, error] = std::from_chars(first, last, number);
  // Trailing text, as in "COM3x", is refused, and so is 0, which would make the index negative.
  if (error != std::errc{} || end != last || number < 1) return {};

  int index = number - 1;
  for (const DeviceRange& range : kRanges) {
    if (index < range.count) {
      return folder + "/" + range.prefix + std::to_string(index);
    }
    // Makes the index relative to the next range: COM10 starts at 9, less 8 leaves 1, giving
    // ttyUSB1.
    index -= range.count;
  }
  return {};
}

}  // namespace serial::posix
