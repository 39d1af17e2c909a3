/*
 * Brings the program to an open port by working its window's fields and buttons, and later takes
 * it down again. A button that becomes enabled is the sign that the step before is over, so the
 * code waits for that and not for a fixed time.
 */
#include "opened_wedge.h"

#include "wait.h"

namespace driver {

namespace {
constexpr char kCaption[] = "Режим клавиатуры COM сканера";
}  // namespace

OpenedWedge::OpenedWedge(const CaseArguments& arguments, const std::string& prefix,
                         const std::string& postfix, const std::string& pause, Checks& checks)
    : scanner(arguments.partner) {
  checks.Require(scanner.Opened(), "far end " + arguments.partner + " opens");
  program.emplace(arguments.program);
  std::optional<WedgeWindow> found = WedgeWindow::Find(kCaption);
  checks.Require(found.has_value(), "window found by its caption");
  window = *found;
  checks.Require(WaitFor([&] { return EnabledOf(window.open); }), "port list filled");
  SetTextOf(window.prefix, prefix);
  SetTextOf(window.postfix, postfix);
  SetTextOf(window.delay, pause);
  Press(window.open);
  checks.Require(WaitFor([&] { return EnabledOf(window.close); }), "port opened");
}

void OpenedWedge::CloseAll(Checks& checks) {
  Press(window.close);
  checks.Check(WaitFor([&] { return EnabledOf(window.open); }), "port closed");
  PostMessageW(window.window, WM_CLOSE, 0, 0);
  // The code is empty if the process still runs after 20 seconds, and an empty optional never
  // equals DWORD{0}, so a hang fails this check too.
  const std::optional<DWORD> code = program->WaitForExit(20000);
  checks.Check(code == DWORD{0}, "the program ends with exit code 0 when its window is closed");
}

}  // namespace driver
