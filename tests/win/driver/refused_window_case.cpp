// The system refuses the program's main window: the program says so in an
// error box that names the window, and ends once it is dismissed.
#include <windows.h>

#include <optional>
#include <string>

#include "cases.h"
#include "injected_library.h"
#include "program.h"
#include "text.h"
#include "window_view.h"

namespace driver {

void RefusedWindow(const CaseArguments& arguments, Checks& checks) {
  // On every thread of the session, for as long as the case lasts.
  const LibraryHook refusal(arguments.library, "RefuseMainWindow", WH_CBT, 0);
  checks.Require(refusal.Failure().empty(),
                 "the main window will be refused (" + refusal.Failure() + ")");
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
