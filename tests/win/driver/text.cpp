/*
 * Converts between UTF-8 and UTF-16 in a worst-case buffer cut to the length reported, and quotes
 * text for messages.
 */
#include "text.h"

#include <windows.h>

#include <cstdio>

namespace driver {

std::wstring Wide(const std::string& text) {
  // One unit per byte is enough: no UTF-8 sequence yields more UTF-16 units than it has bytes.
  std::wstring wide(text.size(), L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(length));
  return wide;
}

std::string Utf8(const std::wstring& text) {
  // A UTF-16 unit needs at most 3 bytes; a surrogate pair takes 4 for its two units.
  std::string bytes(text.size() * 3, '\0');
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(static_cast<size_t>(length));
  return bytes;
}

std::string Visible(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // The unsigned cast keeps UTF-8 bytes from 0x80 up out of this branch; a tab becomes \x09.
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
      shown += code;
    } else {
      shown += c;
    }
  }
  return "\"" + shown + "\"";
}

}  // namespace driver
