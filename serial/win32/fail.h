// The one place where the Windows backend turns GetLastError into a failure
// of the component.
#pragma once

namespace serial::win32 {

// Throws EComPort with `step` and GetLastError().
[[noreturn]] void ThrowLastError(const char* step);

}  // namespace serial::win32
