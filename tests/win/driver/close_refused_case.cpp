// A close that the driver refuses: the program says so, keeps the port open
// with "Закрыть" enabled, and a second try closes it.
#include <windows.h>

#include <optional>
#include <string>

#include "../refuse_close.h"
#include "cases.h"
#include "handle.h"
#include "injected_library.h"
#include "program.h"
#include "serial_end.h"
#include "text.h"
#include "wait.h"
#include "window_view.h"

namespace driver {

namespace {

// Has the program's window thread load `library`, which refuses the
// program's next abort of transfers; empty when that fault is in place,
// else what failed.
std::string RefuseNextAbort(HWND window, const std::string& library) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  const std::wstring name = kPurgeRefusedEventPrefix + std::to_wstring(process);
  const Handle in_place(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  if (!in_place.Valid()) return "CreateEventW: error " + std::to_string(GetLastError());
  const std::string failure = CallInWindowThread(window, library, "RefuseNextPurge");
  if (!failure.empty()) return failure;
  // The hook has run by the time the window answers.
  if (WaitForSingleObject(in_place.get(), 0) != WAIT_OBJECT_0) {
    return "the program did not load the library, or the library did not redirect its PurgeComm";
  }
  return "";
}

}  // namespace

void CloseRefused(const CaseArguments& arguments, Checks& checks) {
  const std::string port = arguments.ports.front();
  Program program(arguments.program);
  std::optional<WedgeWindow> found = WedgeWindow::Find("Режим клавиатуры COM сканера");
  checks.Require(found.has_value(), "window found by its caption");
  const WedgeWindow w = *found;
  checks.Require(WaitFor([&] { return EnabledOf(w.open); }), "port list filled");
  Press(w.open);
  checks.Require(WaitFor([&] { return EnabledOf(w.close); }), "port opened");
  // After the port scan, whose closes must all go through.
  const std::string failure = RefuseNextAbort(w.window, arguments.library);
  // The text is printed only when that failed, so it always has a reason.
  checks.Require(failure.empty(), "the next abort of transfers will be refused (" + failure + ")");

  Press(w.close);
  const std::optional<MessageBoxView> box = MessageBoxView::Find(program.Title());
  checks.Require(box.has_value(), "message box captioned " + program.Title());
  checks.Check(box->text == "Невозможно закрыть порт " + port, "box reads " + Visible(box->text));
  box->PressOk();
  checks.Check(WaitFor([&] { return !IsWindow(box->box); }), "OK dismisses the box");
  checks.Check(EnabledOf(w.close) && !EnabledOf(w.open),
               "after the refusal \"Закрыть\" is enabled and \"Открыть\" is not");
  checks.Check(!SerialEnd(port).Opened(), port + " is still held by the program");

  Press(w.close);
  checks.Check(WaitFor([&] { return EnabledOf(w.open) && !EnabledOf(w.close); }),
               "the second try closes: \"Открыть\" enabled, \"Закрыть\" disabled");
  checks.Check(!MessageBoxView::Find(program.Title(), std::chrono::milliseconds(500)),
               "no box the second time");
  checks.Check(SerialEnd(port).Opened(), port + " is free after the second try");

  PostMessageW(w.window, WM_CLOSE, 0, 0);
  checks.Check(program.WaitForExit(20000) == DWORD{0}, "the program ends with exit code 0");
}

}  // namespace driver
