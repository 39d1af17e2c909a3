/*
 * Creates a window with an edit control to receive keystrokes, takes the focus for it and reads
 * the text back. Input reaches the field only while the creating thread dispatches messages, which
 * WaitFor does, so Typed is best polled through it.
 */
#include "typing_target.h"

#include <stdexcept>

#include "text.h"
#include "wait.h"

namespace driver {

namespace {
constexpr wchar_t kClass[] = L"WedgeDriverTarget";

LRESULT CALLBACK TargetProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}
}  // namespace

TypingTarget::TypingTarget() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = TargetProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kClass;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  RegisterClassW(&window_class);
  window_ =
      CreateWindowExW(0, kClass, L"wedge driver target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 400,
                      500, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) throw std::runtime_error("cannot create the typing target");
  field_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                           WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 0,
                           0, 480, 160, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TypingTarget::~TypingTarget() {
  // The window goes first, taking its child field along, because a class with live windows cannot
  // be unregistered.
  DestroyWindow(window_);
  UnregisterClassW(kClass, GetModuleHandleW(nullptr));
}

bool TypingTarget::Focus() {
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  return WaitFor(
      [&] {
        // Windows may refuse a foreground request, so it is repeated on each poll.
        if (GetForegroundWindow() != window_) SetForegroundWindow(window_);
        SetFocus(field_);
        // GetFocus sees only the calling thread's focus, so this must run on the thread that
        // created the window.
        return GetForegroundWindow() == window_ && GetFocus() == field_;
      },
      std::chrono::seconds(10));
}

void TypingTarget::Clear() {
  SetWindowTextW(field_, L"");
}

std::string TypingTarget::Typed() const {
  // Room for 4095 characters and the terminator; longer text is cut.
  wchar_t text[4096] = {};
  GetWindowTextW(field_, text, 4096);
  return Utf8(text);
}

}  // namespace driver
