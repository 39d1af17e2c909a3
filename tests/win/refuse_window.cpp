// Loaded by the driver (refusedwindow case), which sets its hook on every
// thread of the session: the system refuses the program's main window when
// it is made, with no error of its own, as it may when it is short of
// resources or another program's hook says no. Every other window is made.
//
// Built without the C runtime, as refuse_close is (see CMakeLists.txt): the
// hook loads it into the program too.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK
    RefuseMainWindow(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND) {
    wchar_t name[64];
    if (GetClassNameW(reinterpret_cast<HWND>(wparam), name, 64) > 0 &&
        lstrcmpW(name, L"ComwedgeForm") == 0) {
      return 1;
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The entry point itself (no runtime calls it).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
