// The one place where the POSIX backend turns errno into a failure of the
// component. Linux has no Windows error numbers, so errno takes the place of
// the number in "... (win error code: N)".
#pragma once

namespace serial::posix {

// Throws EComPort with `step` and the current errno.
[[noreturn]] void ThrowErrno(const char* step);
// Throws EComPort with `step` and `error`, an errno value.
[[noreturn]] void ThrowError(const char* step, int error);

}  // namespace serial::posix
