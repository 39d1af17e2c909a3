// UTF-8 texts in the driver, UTF-16 at the Win32 boundary.
#pragma once

#include <string>

namespace driver {

std::wstring Wide(const std::string& text);
std::string Utf8(const std::wstring& text);
// Shows control characters as \r, \n, \xNN, for failure messages.
std::string Visible(const std::string& text);

}  // namespace driver
