// An owned file descriptor: the serial backend's, shared by the test
// support code and the benchmarks.
#pragma once

#include "serial/posix/unique_fd.h"

namespace test_support {
using serial::posix::UniqueFd;
}  // namespace test_support
