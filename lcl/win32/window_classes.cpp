/*
 * Ties each window class registration to the life of an object. If one registration throws, those
 * made before it are undone. Windows of a class must be destroyed first, since UnregisterClassW
 * fails while one exists.
 */
#include "lcl/win32/window_classes.h"

#include "lcl/win32/win32_error.h"

namespace lcl::win32 {

RegisteredClass::RegisteredClass(const wchar_t* name, HICON icon, HBRUSH background) : name_(name) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = icon;
  window_class.hIconSm = icon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = background;
  window_class.lpszClassName = name;
  if (RegisterClassExW(&window_class) == 0) ThrowLastError("RegisterClassEx");
}

RegisteredClass::~RegisteredClass() {
  UnregisterClassW(name_, GetModuleHandleW(nullptr));
}

namespace {
HBRUSH FaceBrush() {
  // A class accepts a system colour index plus one in place of a brush; there is no GDI object to
  // delete.
  return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
}
}  // namespace

WindowClasses::WindowClasses(HICON icon)
    : messages_(kMessageClass, nullptr, nullptr),
      panels_(kPanelClass, nullptr, FaceBrush()),
      forms_(kFormClass, icon, FaceBrush()) {}

}  // namespace lcl::win32
