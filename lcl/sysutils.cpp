/*
 * Parses text in two independent forward passes, one yielding a number and the other a list.
 * StrToInt settles blanks, sign and base before it reads digits, and a text it cannot take whole
 * ends in RejectInteger, which throws. CommaTextItems rejects nothing: even a quote left open
 * yields an item.
 */
#include "lcl/sysutils.h"

#include <limits>

namespace {

constexpr size_t kMaxConvertibleLength = 255;

[[noreturn]] void RejectInteger(std::string_view text) {
  throw EConvertError("\"" + std::string(text) + "\" is an invalid integer");
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Above every supported base, so the caller's digit check rejects the character.
  return 99;
}

bool StartsWith(std::string_view s, size_t at, std::string_view prefix) {
  return s.substr(at, prefix.size()) == prefix;
}

}  // namespace

int32_t StrToInt(std::string_view text) {
  if (text.size() > kMaxConvertibleLength) RejectInteger(text);

  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  unsigned base = 10;
  // The two-character prefix goes first: its 0 would otherwise count as a decimal digit and the x
  // after it be rejected.
  if (StartsWith(text, i, "0x") || StartsWith(text, i, "0X")) {
    base = 16;
    i += 2;
  } else if (i < text.size()) {
    switch (text[i]) {
      case '$':
      case 'x':
      case 'X':
        base = 16;
        ++i;
        break;
      case '&':
        base = 8;
        ++i;
        break;
      case '%':
        base = 2;
        ++i;
        break;
      default:
        break;
    }
  }

  // Catches a blank text, a lone sign and a bare prefix such as "$".
  if (i == text.size()) RejectInteger(text);
  // Every base may reach 2^32 - 1 in magnitude before its own range check;
  // checking per digit keeps the accumulator from overflowing.
  constexpr uint64_t kMaxMagnitude = std::numeric_limits<uint32_t>::max();
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit >= static_cast<int>(base)) RejectInteger(text);
    magnitude = magnitude * base + static_cast<unsigned>(digit);
    if (magnitude > kMaxMagnitude) RejectInteger(text);
  }

  if (base == 10) {
    // Negative numbers reach one further: -2147483648 passes, 2147483648 does not.
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (magnitude > limit) RejectInteger(text);
  }
  // Other bases stand for a 32-bit pattern; the sign negates that pattern.
  uint32_t pattern = static_cast<uint32_t>(magnitude);
  // Unsigned subtraction wraps: "-$1" becomes 0xFFFFFFFF, which returns as -1.
  if (negative) pattern = 0u - pattern;
  return static_cast<int32_t>(pattern);
}

std::vector<std::string> CommaTextItems(std::string_view text) {
  std::vector<std::string> items;
  // Without the cast, a signed char would make UTF-8 bytes above 127 negative and so blank.
  auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && is_blank(text[i])) ++i;
  };
  skip_blanks();
  if (i == text.size()) return items;
  for (;;) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < text.size() && text[i] != ',' && !is_blank(text[i])) item += text[i++];
    }
    items.push_back(std::move(item));
    skip_blanks();
    if (i == text.size()) break;
    // The comma is optional here, since blanks alone separate items too: "a b" and "a , b" both
    // give two.
    if (text[i] == ',') {
      ++i;
      skip_blanks();
      if (i == text.size()) {
        items.emplace_back();  // a trailing comma leaves an empty last item
        break;
      }
    }
  }
  return items;
}
