// Reading UTF-8 text one code point at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keyboard {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Calls `each` with every code point of `utf8`, in order. A byte that does
// not begin a well-formed sequence (a stray continuation byte, a truncated,
// overlong or surrogate sequence, or one beyond U+10FFFF) counts as one
// U+FFFD, and decoding goes on with the next byte.
template <typename Each>
void ForEachCodePoint(std::string_view utf8, Each&& each);

// The code point at `utf8[at]` and the number of bytes it takes (at least 1).
struct Decoded {
  char32_t code_point;
  std::size_t length;
};
Decoded DecodeUtf8(std::string_view utf8, std::size_t at);

// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value
// beyond U+10FFFF).
void AppendUtf8(std::string& out, char32_t code_point);

template <typename Each>
void ForEachCodePoint(std::string_view utf8, Each&& each) {
  for (std::size_t at = 0; at < utf8.size();) {
    const Decoded decoded = DecodeUtf8(utf8, at);
    each(decoded.code_point);
    at += decoded.length;
  }
}

}  // namespace keyboard
