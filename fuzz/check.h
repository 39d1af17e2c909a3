// What a fuzz target does when the code and the reference disagree: print
// both and abort, so that libFuzzer keeps the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

inline std::string Printable(std::string_view bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out;
}

[[noreturn]] inline void Disagree(std::string_view input, std::string_view got,
                                  std::string_view expected) {
  std::fprintf(stderr, "input:    \"%s\"\ngot:      %s\nexpected: %s\n", Printable(input).c_str(),
               Printable(got).c_str(), Printable(expected).c_str());
  std::abort();
}

}  // namespace fuzz
