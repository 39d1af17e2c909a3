#include "injected_library.h"

#include "text.h"

namespace driver {

namespace {

// The failed call with the thread's last Windows error.
std::string Failed(const std::string& call) {
  return call + ": error " + std::to_string(GetLastError());
}

}  // namespace

LibraryHook::LibraryHook(const std::string& library, const char* procedure, int kind,
                         DWORD thread) {
  // The driver's own copy gives the hook its module and procedure; each
  // hooked process loads the library by that module's file name.
  module_ = LoadLibraryW(Wide(library).c_str());
  if (module_ == nullptr) {
    failure_ = Failed("LoadLibraryW " + library);
    return;
  }
  const auto hook_procedure =
      reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module_, procedure)));
  if (hook_procedure == nullptr) {
    failure_ = Failed(std::string("GetProcAddress ") + procedure);
    return;
  }
  hook_ = SetWindowsHookExW(kind, hook_procedure, module_, thread);
  if (hook_ == nullptr) failure_ = Failed("SetWindowsHookExW");
}

LibraryHook::~LibraryHook() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  if (module_ != nullptr) FreeLibrary(module_);
}

std::string CallInWindowThread(HWND window, const std::string& library, const char* procedure) {
  const LibraryHook hook(library, procedure, WH_CALLWNDPROC,
                         GetWindowThreadProcessId(window, nullptr));
  if (!hook.Failure().empty()) return hook.Failure();
  // The hook runs before the window's own procedure gets the message, so
  // the answer comes after it.
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result) == 0) {
    return GetLastError() == ERROR_TIMEOUT ? "the window did not answer within 60 s"
                                           : Failed("SendMessageTimeoutW");
  }
  return "";
}

}  // namespace driver
