// Failed Win32 calls become exceptions of the widget layer.
#pragma once

namespace lcl::win32 {

// Throws Exception("<what>: <the system's text for GetLastError()>").
[[noreturn]] void ThrowLastError(const char* what);

}  // namespace lcl::win32
