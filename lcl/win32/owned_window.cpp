#include "lcl/win32/owned_window.h"

#include <commctrl.h>

#include <exception>
#include <string>

#include "lcl/application.h"
#include "lcl/win32/unicode.h"
#include "lcl/win32/win32_error.h"

namespace lcl::win32 {

namespace {
constexpr UINT_PTR kSubclassId = 1;
// Marks the windows whose GWLP_USERDATA holds a MessageTarget, so that a
// window of some other origin is never mistaken for one.
constexpr wchar_t kOwnedProperty[] = L"comwedge.owned";

// What a handler threw goes to the application's default exception
// handling, as from any event handler. Nothing may leave a window procedure:
// 32-bit code cannot unwind through user32's frames and would end in
// std::terminate.
void HandleEscaped(HWND hwnd, UINT message) noexcept {
  // A paint that failed leaves the window invalid; painted again from the
  // error box's own loop, it would throw again, box upon box.
  if (message == WM_PAINT) ValidateRect(hwnd, nullptr);
  try {
    if (Application != nullptr) Application->HandleException(std::current_exception());
  } catch (...) {
    // The error box itself failed: the message is lost, the program goes on.
  }
}

}  // namespace

OwnedWindow::OwnedWindow(HWND hwnd, MessageTarget* target) : hwnd_(hwnd), target_(target) {
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(target_));
  SetPropW(hwnd_, kOwnedProperty, reinterpret_cast<HANDLE>(1));
  if (!SetWindowSubclass(hwnd_, &OwnedWindow::Procedure, kSubclassId,
                         reinterpret_cast<DWORD_PTR>(this))) {
    DestroyWindow(hwnd_);
    ThrowLastError("SetWindowSubclass");
  }
}

OwnedWindow::~OwnedWindow() {
  if (hwnd_ == nullptr) return;
  // The C++ side is going: its target must not see the messages that the
  // destruction sends.
  HWND hwnd = hwnd_;
  Detach();
  DestroyWindow(hwnd);
}

void OwnedWindow::Detach() {
  RemoveWindowSubclass(hwnd_, &OwnedWindow::Procedure, kSubclassId);
  RemovePropW(hwnd_, kOwnedProperty);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
}

MessageTarget* OwnedWindow::TargetOf(HWND hwnd) {
  if (hwnd == nullptr || GetPropW(hwnd, kOwnedProperty) == nullptr) return nullptr;
  return reinterpret_cast<MessageTarget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK OwnedWindow::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR /*id*/, DWORD_PTR self) {
  auto* owner = reinterpret_cast<OwnedWindow*>(self);
  if (message == WM_NCDESTROY) {
    owner->Detach();
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }
  LRESULT result = 0;
  try {
    if (owner->target_ != nullptr &&
        owner->target_->HandleMessage(message, wparam, lparam, result)) {
      return result;
    }
  } catch (...) {
    HandleEscaped(hwnd, message);
    return 0;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

HWND CreateWindowChecked(DWORD ex_style, const wchar_t* class_name, const wchar_t* text,
                         DWORD style, int x, int y, int width, int height, HWND parent,
                         UINT_PTR id) {
  // A window procedure that refuses the window sets no error of its own:
  // without this, the report would name whatever failed last before.
  SetLastError(ERROR_SUCCESS);
  HWND hwnd = CreateWindowExW(ex_style, class_name, text, style, x, y, width, height, parent,
                              reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
  // The class tells which of the program's windows it was.
  if (hwnd == nullptr) ThrowLastError(("CreateWindowEx " + WideToUtf8(class_name)).c_str());
  return hwnd;
}

}  // namespace lcl::win32
