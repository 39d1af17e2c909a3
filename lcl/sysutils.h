// Runtime helpers shared by every layer: the exception root, whole-number
// conversion and the comma-text reader. Standard library only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Root of every error the program raises; what() is the user-visible message.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A text that the whole-number conversion rejects.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Converts a text into a 32-bit signed integer. Accepts leading spaces and
// tabs, an optional sign, an optional base prefix ($ x X 0x 0X for 16, & for
// 8, % for 2), one or more digits of that base and nothing after them.
// Base 10 must fit in int32; other bases may reach 4294967295 and stand for
// that bit pattern. Throws EConvertError: "\"<text>\" is an invalid integer".
int32_t StrToInt(std::string_view text);

// Reads a comma text into its items: split at commas, a leading comma gives
// an empty first item, an empty text gives no items. Double-quoted items keep
// commas and spaces (a doubled quote stands for one); outside quotes, space
// and control characters also end an item.
std::vector<std::string> CommaTextItems(std::string_view text);
