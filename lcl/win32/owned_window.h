// Ownership of one native window, and the routing of its messages to the C++
// object that stands behind it.
#pragma once

#include "lcl/win32/windows_api.h"

namespace lcl::win32 {

// Receives the messages of a window before the window's own procedure.
class MessageTarget {
 public:
  // Returns true when the message is handled; `result` is then its answer.
  virtual bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) = 0;

 protected:
  ~MessageTarget() = default;
};

// Owns a window: destroys it when the owner goes, unless the system has
// destroyed it first (a child goes with its parent, a form may be closed).
// The window's messages reach `target` first, and `target` can be found from
// the window handle (GWLP_USERDATA), e.g. by a parent that gets notifications.
class OwnedWindow {
 public:
  // Takes `hwnd` (which must be valid) and subclasses it.
  OwnedWindow(HWND hwnd, MessageTarget* target);
  ~OwnedWindow();
  OwnedWindow(const OwnedWindow&) = delete;
  OwnedWindow& operator=(const OwnedWindow&) = delete;

  // Null once the window has been destroyed.
  HWND Handle() const { return hwnd_; }

  // The target behind a window taken by an OwnedWindow, or null.
  static MessageTarget* TargetOf(HWND hwnd);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT_PTR id, DWORD_PTR self);
  void Detach();

  HWND hwnd_;
  MessageTarget* target_;
};

// Creates a window and throws when that fails.
HWND CreateWindowChecked(DWORD ex_style, const wchar_t* class_name, const wchar_t* text,
                         DWORD style, int x, int y, int width, int height, HWND parent,
                         UINT_PTR id);

}  // namespace lcl::win32
