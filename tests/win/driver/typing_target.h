// The driver's own window with a multi-line text field that takes the focus,
// so that whatever the program types lands there and can be read back.
#pragma once

#include <windows.h>

#include <string>

namespace driver {

class TypingTarget {
 public:
  TypingTarget();
  ~TypingTarget();
  TypingTarget(const TypingTarget&) = delete;
  TypingTarget& operator=(const TypingTarget&) = delete;

  // Brings the window to the front and puts the focus in the text field;
  // returns whether the field has the focus.
  bool Focus();
  void Clear();
  // What was typed, line ends as the field keeps them ("\r\n").
  std::string Typed() const;

 private:
  HWND window_;
  HWND field_;
};

}  // namespace driver
