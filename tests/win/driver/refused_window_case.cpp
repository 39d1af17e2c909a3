// The system refuses the program's main window: the program says so in an
// error box that names the window, and ends once it is dismissed.
#include <windows.h>

#include <optional>
#include <string>

#include "cases.h"
#include "program.h"
#include "text.h"
#include "window_view.h"

namespace driver {

namespace {

// A hook of the library's on every thread of the session, for as long as it
// lives.
class SessionHook {
 public:
  SessionHook(const std::string& library, const char* procedure, int kind) {
    module_ = LoadLibraryW(Wide(library).c_str());
    if (module_ == nullptr) return;
    const auto hook_procedure =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(module_, procedure)));
    if (hook_procedure != nullptr) hook_ = SetWindowsHookExW(kind, hook_procedure, module_, 0);
  }
  ~SessionHook() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    if (module_ != nullptr) FreeLibrary(module_);
  }
  SessionHook(const SessionHook&) = delete;
  SessionHook& operator=(const SessionHook&) = delete;

  bool Set() const { return hook_ != nullptr; }

 private:
  HMODULE module_ = nullptr;
  HHOOK hook_ = nullptr;
};

}  // namespace

void RefusedWindow(const CaseArguments& arguments, Checks& checks) {
  SessionHook refusal(arguments.library, "RefuseMainWindow", WH_CBT);
  checks.Require(refusal.Set(), "the main window will be refused");
  Program program(arguments.program);
  const std::optional<MessageBoxView> box = MessageBoxView::Find(program.Title());
  if (!box)
    checks.Require(false,
                   "error box captioned " + program.Title() + "; " + InsteadOfWindow(program));
  const std::string expected = "CreateWindowEx ComwedgeForm: ";
  checks.Check(box->text.rfind(expected, 0) == 0 && box->text.back() == '.',
               "box names the refused window: " + Visible(box->text));
  box->PressOk();
  const std::optional<DWORD> code = program.WaitForExit(20000);
  checks.Check(code.has_value(), "the program ends once the box is dismissed");
  if (code) checks.Check(*code == 1, "exit code 1, got " + std::to_string(*code));
}

}  // namespace driver
