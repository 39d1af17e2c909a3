// The one place where the POSIX backend turns errno into a failure of the
// component. Linux has no Windows error numbers, so errno takes the place of
// the number in "... (win error code: N)".
#pragma once

#include <string>

namespace serial::posix {

// Throws EComPort with `step` and the current errno.
[[noreturn]] void ThrowErrno(const char* step);
// Throws EComPort with `step` and `error`, an errno value.
[[noreturn]] void ThrowError(const char* step, int error);
// Throws for a failed open() of `device` with the current errno: a refusal
// for lack of permission names the device (EComPortDenied).
[[noreturn]] void ThrowOpenErrno(const char* step, const std::string& device);

}  // namespace serial::posix
