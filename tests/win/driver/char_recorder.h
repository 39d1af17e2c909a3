// A window of the driver that takes the keyboard focus and keeps every
// character it is sent (WM_CHAR) in order, with no length limit and no
// editing: for long streams, where an edit control would be slow and cut
// the text.
#pragma once

#include <windows.h>

#include <string>

namespace driver {

class CharRecorder {
 public:
  CharRecorder();
  ~CharRecorder();
  CharRecorder(const CharRecorder&) = delete;
  CharRecorder& operator=(const CharRecorder&) = delete;

  // Brings the window to the front with the focus; returns whether it has it.
  bool Focus();
  void Clear() { received_.clear(); }
  // The characters received so far, as UTF-8 (Return is "\r").
  std::string Typed() const;
  size_t Count() const { return received_.size(); }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
  std::wstring received_;
};

}  // namespace driver
