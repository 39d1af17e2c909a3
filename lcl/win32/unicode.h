// Conversion between the UTF-8 texts of the portable side and the UTF-16
// texts of the wide Win32 functions.
#pragma once

#include <string>
#include <string_view>

namespace lcl::win32 {

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

}  // namespace lcl::win32
