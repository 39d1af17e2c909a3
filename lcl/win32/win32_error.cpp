/*
 * Turns the calling thread's last error code into an exception that names the failed call and the
 * reason.
 */
#include "lcl/win32/win32_error.h"

#include "lcl/win32/windows_api.h"

#include <string>

#include "lcl/sysutils.h"
#include "lcl/win32/unicode.h"

namespace lcl::win32 {

void ThrowLastError(const char* what) {
  // Read first, because later calls may overwrite the code.
  const DWORD code = GetLastError();
  if (code == ERROR_SUCCESS) throw Exception(std::string(what) + ": failed without a reason");
  wchar_t buffer[512] = {};
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  // If FormatMessageW finds no text, length is 0, the reason stays empty and the number is
  // reported instead.
  std::string reason = WideToUtf8(std::wstring_view(buffer, length));
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  if (reason.empty()) reason = "system error " + std::to_string(code);
  throw Exception(std::string(what) + ": " + reason);
}

}  // namespace lcl::win32
