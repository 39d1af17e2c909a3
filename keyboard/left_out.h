// The status line's word on one character that was not typed, the same for
// every key service that leaves characters out.
#pragma once

#include <string>

#include "keyboard/utf8.h"

namespace keyboard {

// "Символ «X» не набран: " followed by why.
inline std::string LeftOutNotice(char32_t character, const std::string& why) {
  std::string text = "Символ «";
  AppendUtf8(text, character);
  return text + "» не набран: " + why;
}

}  // namespace keyboard
