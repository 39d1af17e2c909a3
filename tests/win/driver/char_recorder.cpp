/*
 * Records typed characters through a window procedure that finds its object in the window's user
 * data; text arrives only while the constructing thread dispatches messages.
 */
#include "char_recorder.h"

#include <stdexcept>

#include "text.h"
#include "wait.h"

namespace driver {

namespace {
constexpr wchar_t kClass[] = L"WedgeDriverRecorder";
}  // namespace

LRESULT CALLBACK CharRecorder::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO.
  auto* self = reinterpret_cast<CharRecorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_CHAR && self != nullptr) {
    // One UTF-16 unit per message: a character beyond 16 bits takes two, so conversion waits for
    // Typed.
    self->received_ += static_cast<wchar_t>(wparam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

CharRecorder::CharRecorder() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = Procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kClass;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  RegisterClassW(&window_class);
  window_ = CreateWindowExW(0, kClass, L"wedge driver recorder", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            100, 400, 500, 200, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) throw std::runtime_error("cannot create the recording window");
}

CharRecorder::~CharRecorder() {
  // The window goes first, since a class with a live window cannot be unregistered.
  DestroyWindow(window_);
  UnregisterClassW(kClass, GetModuleHandleW(nullptr));
}

bool CharRecorder::Focus() {
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  return WaitFor(
      [&] {
        // Asked again on each poll, as Windows may refuse the foreground or another window may
        // take it; SetFocus works only on windows of the calling thread's queue.
        if (GetForegroundWindow() != window_) SetForegroundWindow(window_);
        SetFocus(window_);
        return GetForegroundWindow() == window_ && GetFocus() == window_;
      },
      std::chrono::seconds(10));
}

std::string CharRecorder::Typed() const {
  return Utf8(received_);
}

}  // namespace driver
