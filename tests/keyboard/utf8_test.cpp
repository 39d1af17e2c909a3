// Edit-field text is read one code point at a time; malformed bytes must
// neither stop the text nor swallow the characters after them.
#include "keyboard/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gathers what the callback gets, in order, so that a lost, extra or misplaced character fails a
// comparison as surely as a wrong one.
std::vector<char32_t> CodePoints(const std::string& utf8) {
  std::vector<char32_t> code_points;
  keyboard::ForEachCodePoint(utf8, [&](char32_t c) { code_points.push_back(c); });
  return code_points;
}

// Each byte of a malformed sequence yields its own replacement, and decoding resumes at the very
// next byte: E2 82 cut short gives two, while C3 before "(" gives one and keeps the "(". The zero
// case passes its length, since a bare literal would end at the zero byte.
TEST(Utf8Test, DecodesWellFormedAndReplacesEachMalformedByte) {
  constexpr char32_t kBad = keyboard::kReplacementCharacter;
  const struct {
    const char* name;
    std::string utf8;
    std::vector<char32_t> code_points;
  } cases[] = {
      {"ascii with zero", std::string("a\0b", 3), {'a', 0, 'b'}},
      {"two three four bytes", "\u00E9\u20AC\U0001F600", {0xE9, 0x20AC, 0x1F600}},
      {"cyrillic", "\u0416\u044F", {0x416, 0x44F}},
      {"largest", "\U0010FFFF", {0x10FFFF}},
      {"stray continuation", "\x80x", {kBad, 'x'}},
      {"truncated at end", "x\xE2\x82", {'x', kBad, kBad}},
      {"truncated before ascii", "\xC3(", {kBad, '('}},
      {"overlong slash", "\xC0\xAF/", {kBad, kBad, '/'}},
      {"overlong three bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}},
      {"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      {"invalid lead", "\xFF\xFE", {kBad, kBad}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePoints(c.utf8), c.code_points) << c.name;
  }
}

TEST(Utf8Test, EncodesWhatItDecodes) {
  // Values at the edges of the encoded lengths: 0x7F takes one byte, 0x80 two, 0x800 three and
  // 0x10000 four.
  for (const char32_t code_point :
       {0x00u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFDu, 0x10000u, 0x10FFFFu}) {
    std::string utf8;
    keyboard::AppendUtf8(utf8, code_point);
    EXPECT_EQ(CodePoints(utf8), std::vector<char32_t>{code_point})
        << std::hex << unsigned(code_point);
  }
  // Surrogates have no UTF-8 form, so this one cannot round-trip; the encoded bytes are compared
  // directly.
  std::string surrogate;
  keyboard::AppendUtf8(surrogate, 0xD800);
  EXPECT_EQ(surrogate, "\uFFFD");
}

}  // namespace
