#include "serial/posix/device_path.h"

#include <gtest/gtest.h>

#include "serial/posix/paths.h"

namespace {

struct PathCase {
  const char* port;
  const char* device;  // inside the folder; "" for no device
};

constexpr PathCase kPathCases[] = {
    {"COM1", "ttyACM0"},  {"COM2", "ttyACM1"},  {"COM8", "ttyACM7"}, {"COM9", "ttyUSB0"},
    {"COM10", "ttyUSB1"}, {"COM12", "ttyUSB3"}, {"COM13", "ttyS0"},  {"COM14", "ttyS1"},
    {"COM16", "ttyS3"},   {"COM17", ""},        {"COM0", ""},        {"COM", ""},
    {"LPT1", ""},         {"COM1x", ""},        {"COM-1", ""},
};

TEST(DevicePath, MapsComNamesByTheFixedTable) {
  for (const PathCase& c : kPathCases) {
    const std::string expected =
        *c.device == '\0' ? std::string() : std::string("/somewhere/else/") + c.device;
    EXPECT_EQ(serial::posix::DevicePath("/somewhere/else", c.port), expected) << c.port;
  }
}

// The program's own folder comes from the build (SERIAL_DEVICE_DIR), so that
// a second build of the program can be pointed at a test folder.
TEST(DevicePath, WithoutTheSeamUsesTheBuildsFolder) {
  EXPECT_EQ(serial::posix::DevicePath(serial::posix::DefaultPaths().device, "COM1"),
            std::string(SERIAL_DEVICE_DIR) + "/ttyACM0");
}

}  // namespace
