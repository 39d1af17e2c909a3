/*
 * Throws the calling thread's last error, so call it straight after the failure.
 */
#include "serial/win32/fail.h"

#include <windows.h>

#include "serial/cport.h"

namespace serial::win32 {

void ThrowLastError(const char* step) {
  throw EComPort(step, static_cast<int>(::GetLastError()));
}

}  // namespace serial::win32
