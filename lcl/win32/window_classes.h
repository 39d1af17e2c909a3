// The window classes of our own: forms, panels and the hidden message window.
// Their procedure is DefWindowProc; behaviour comes through OwnedWindow.
#pragma once

#include "lcl/win32/windows_api.h"

namespace lcl::win32 {

inline constexpr wchar_t kFormClass[] = L"ComwedgeForm";
inline constexpr wchar_t kPanelClass[] = L"ComwedgePanel";
inline constexpr wchar_t kMessageClass[] = L"ComwedgeMessages";

// One registered class, unregistered when it goes.
class RegisteredClass {
 public:
  RegisteredClass(const wchar_t* name, HICON icon, HBRUSH background);
  ~RegisteredClass();
  RegisteredClass(const RegisteredClass&) = delete;
  RegisteredClass& operator=(const RegisteredClass&) = delete;

 private:
  const wchar_t* name_;
};

// Every class of ours, for as long as it lives.
class WindowClasses {
 public:
  // `icon` is shown by every form (title bar, task bar, Alt+Tab).
  explicit WindowClasses(HICON icon);

 private:
  RegisteredClass messages_;
  RegisteredClass panels_;
  RegisteredClass forms_;
};

}  // namespace lcl::win32
