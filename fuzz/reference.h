// Reference forms of the text rules, written apart from the code under test
// and as plainly as possible, so that a fuzz target can hold the two side by
// side: a slip in one is unlikely to be made the same way in the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reference {

// The whole-number conversion: nullopt where the text is rejected.
//   1. at most 255 characters;
//   2. any number of spaces and tabs;
//   3. an optional + or -;
//   4. an optional base prefix: 0x 0X $ x X (16), & (8), % (2), else 10;
//   5. one or more digits of that base, and nothing after them;
//   6. base 10: the signed value within int32;
//      other bases: the magnitude at most 4294967295, taken as a 32-bit
//      pattern, which the minus sign negates (two's complement).
inline std::optional<int32_t> StrToInt(std::string_view text) {
  if (text.size() > 255) return std::nullopt;
  std::string_view rest = text;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);

  bool minus = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    minus = rest.front() == '-';
    rest.remove_prefix(1);
  }

  struct Prefix {
    std::string_view text;
    unsigned base;
  };
  // Longest first, so that 0x is not read as the digit 0 followed by x.
  static constexpr Prefix kPrefixes[] = {{"0x", 16}, {"0X", 16}, {"$", 16}, {"x", 16},
                                         {"X", 16},  {"&", 8},   {"%", 2}};
  unsigned base = 10;
  for (const Prefix& p : kPrefixes) {
    if (rest.starts_with(p.text)) {
      base = p.base;
      rest.remove_prefix(p.text.size());
      break;
    }
  }
  if (rest.empty()) return std::nullopt;

  constexpr std::string_view kDigits = "0123456789abcdef";
  uint64_t magnitude = 0;
  bool too_big = false;
  for (const char c : rest) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const size_t value = kDigits.find(lower);
    if (value == std::string_view::npos || value >= base) return std::nullopt;
    // Once past 2^32 the value only matters as "too big"; stop growing it.
    if (!too_big) magnitude = magnitude * base + value;
    if (magnitude > 0xFFFFFFFFull) too_big = true;
  }
  if (too_big) return std::nullopt;

  if (base == 10) {
    const int64_t value =
        minus ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
  }
  uint32_t pattern = static_cast<uint32_t>(magnitude);
  if (minus) pattern = ~pattern + 1u;
  return static_cast<int32_t>(pattern);
}

// The message of a rejected conversion.
inline std::string InvalidIntegerMessage(std::string_view text) {
  std::string message = "\"";
  message.append(text);
  message += "\" is an invalid integer";
  return message;
}

// The port-name rule: a leading "com" in any case goes, the rest is
// converted, and anything but 1..16 (or a rejected text) is port 1.
inline std::string ComPortName(std::string_view text) {
  auto same_letter = [](char a, char b) { return a == b || a == b + ('a' - 'A'); };
  if (text.size() >= 3 && same_letter(text[0], 'C') && same_letter(text[1], 'O') &&
      same_letter(text[2], 'M')) {
    text.remove_prefix(3);
  }
  const std::optional<int32_t> number = StrToInt(text);
  if (!number || *number < 1 || *number > 16) return "COM1";
  return "COM" + std::to_string(*number);
}

// The line-end removal: the first line feed and the first carriage return
// go, in one pass (taking the line feed out first changes nothing about
// which carriage return comes first).
inline std::string RemoveLineEnd(std::string_view chunk) {
  std::string kept;
  bool lf_gone = false;
  bool cr_gone = false;
  for (const char c : chunk) {
    if (c == '\n' && !lf_gone) {
      lf_gone = true;
    } else if (c == '\r' && !cr_gone) {
      cr_gone = true;
    } else {
      kept += c;
    }
  }
  return kept;
}

}  // namespace reference
