// The device behind the program's open port is pulled out and plugged back
// (the Linux side ends the pseudo-terminals' pair and starts a new one under
// the same links; the prefix's COM links lead there): the program says so in
// its status line, keeps its buttons, and opens the port again by itself.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "cases.h"
#include "program.h"
#include "serial_end.h"
#include "text.h"
#include "typing_target.h"
#include "wait.h"
#include "window_view.h"

namespace driver {
namespace {

constexpr char kCaption[] = "Режим клавиатуры COM сканера";

bool Exists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Asks the Linux side (run_case.sh) for `request` ("unplug" or "plug") and
// waits for its answer file.
bool AskLinuxSide(const std::string& folder, const std::string& request,
                  const std::string& answer) {
  DeleteFileW(Wide(folder + "\\" + answer).c_str());
  HANDLE file = CreateFileW(Wide(folder + "\\" + request).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return WaitFor([&] { return Exists(folder + "\\" + answer); }, std::chrono::seconds(20));
}

// What the program holds, as the Linux side counts it: descriptors (of the
// program and of the wineserver, which backs the program's device and file
// handles) and the program's threads.
struct Holdings {
  long descriptors = 0;
  long threads = 0;
};

std::optional<Holdings> CountHoldings(const std::string& folder) {
  if (!AskLinuxSide(folder, "count", "counted")) return std::nullopt;
  HANDLE file = CreateFileW(Wide(folder + "\\counted").c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  char text[64] = {};
  DWORD read = 0;
  ReadFile(file, text, sizeof text - 1, &read, nullptr);
  CloseHandle(file);
  Holdings holdings;
  if (std::sscanf(text, "%ld %ld", &holdings.descriptors, &holdings.threads) != 2) {
    return std::nullopt;
  }
  return holdings;
}

// The port's enabled states while it is open (and while its device is away).
bool ButtonsShowOpen(const WedgeWindow& w) {
  return !EnabledOf(w.open) && EnabledOf(w.close);
}

}  // namespace

void ReplugCase(const CaseArguments& arguments, Checks& checks) {
  checks.Require(!arguments.control.empty(), "control folder given");
  const std::string port = arguments.ports.front();
  const std::string away = port + ": устройство отключено, ждём его…";

  std::optional<SerialEnd> scanner;
  scanner.emplace(arguments.partner);  // held before the start: not listed
  checks.Require(scanner->Opened(), "far end " + arguments.partner + " opens");
  Program program(arguments.program);
  std::optional<WedgeWindow> found = WedgeWindow::Find(kCaption);
  checks.Require(found.has_value(), "window found by its caption");
  WedgeWindow& w = *found;
  checks.Require(WaitFor([&] { return EnabledOf(w.open); }), "port scan over");
  SetTextOf(w.prefix, "<");
  SetTextOf(w.postfix, ">");
  SetTextOf(w.delay, "500");
  Press(w.open);
  checks.Require(WaitFor([&] { return ButtonsShowOpen(w); }), "port open");

  TypingTarget target;
  checks.Require(target.Focus(), "the driver's text field has the focus");
  auto expect_typed = [&](const std::string& expected, const std::string& what) {
    WaitFor([&] { return target.Typed() == expected; }, std::chrono::seconds(15));
    checks.Check(target.Typed() == expected,
                 what + ": typed " + Visible(target.Typed()) + ", expected " + Visible(expected));
  };
  auto pull = [&](const std::string& when) {
    scanner.reset();
    checks.Require(AskLinuxSide(arguments.control, "unplug", "unplugged"), when + ": pulled");
    checks.Check(WaitFor([&] { return TextOf(w.status) == away; }, std::chrono::seconds(15)),
                 when + ": status reads " + Visible(TextOf(w.status)));
  };
  auto plug = [&](const std::string& when) {
    checks.Require(AskLinuxSide(arguments.control, "plug", "plugged"), when + ": plugged back");
  };

  // Pulled mid-scan: the cut scan ends with its postfix.
  checks.Require(scanner->Send("40"), "first chunk sent");
  expect_typed("<40", "first chunk");
  pull("mid-scan");
  checks.Check(ButtonsShowOpen(w), "while away: \"Открыть\" off, \"Закрыть\" on");
  expect_typed("<40>", "the cut scan's postfix");

  // Back: the port opens by itself and the next scan is typed.
  plug("mid-scan");
  checks.Check(WaitFor([&] { return TextOf(w.status).empty(); }, std::chrono::seconds(15)),
               "status emptied once back, reads " + Visible(TextOf(w.status)));
  checks.Check(ButtonsShowOpen(w), "back: \"Открыть\" off, \"Закрыть\" on");
  scanner.emplace(arguments.partner);
  checks.Require(scanner->Opened(), "far end opens again");
  checks.Require(target.Focus(), "the driver's text field has the focus again");
  checks.Require(scanner->Send("813"), "scan after the return sent");
  expect_typed("<40><813>", "scan after the return, with no click");

  // "Закрыть" while waiting: the waiting stops, the status line empties,
  // and the port stays closed when the device comes back.
  pull("before \"Закрыть\"");
  Press(w.close);
  checks.Check(WaitFor([&] { return EnabledOf(w.open) && !EnabledOf(w.close); }),
               "\"Закрыть\" while waiting: \"Открыть\" on, \"Закрыть\" off");
  checks.Check(TextOf(w.status).empty(),
               "\"Закрыть\" empties the status, reads " + Visible(TextOf(w.status)));
  plug("after \"Закрыть\"");
  Pump(std::chrono::milliseconds(2500));
  {
    SerialEnd free_port(port);
    checks.Check(free_port.Opened(), port + " stays closed after \"Закрыть\"");
  }

  // Closing the window while waiting ends the program at once, with 0.
  Press(w.open);
  checks.Require(WaitFor([&] { return ButtonsShowOpen(w); }), "port open again");
  pull("before closing the window");
  PostMessageW(w.window, WM_CLOSE, 0, 0);
  const std::optional<DWORD> code = program.WaitForExit(5000);
  checks.Check(code.has_value(), "the program ends at once when closed while waiting");
  if (code) checks.Check(*code == 0, "exit code 0, got " + std::to_string(*code));
}

// A hundred pulls and returns: each time the port opens again by itself and
// types, and the program ends up with the handles and threads it had.
void ReplugCyclesCase(const CaseArguments& arguments, Checks& checks) {
  checks.Require(!arguments.control.empty(), "control folder given");
  const std::string port = arguments.ports.front();
  const std::string away = port + ": устройство отключено, ждём его…";

  std::optional<SerialEnd> scanner;
  scanner.emplace(arguments.partner);
  checks.Require(scanner->Opened(), "far end " + arguments.partner + " opens");
  Program program(arguments.program);
  std::optional<WedgeWindow> found = WedgeWindow::Find(kCaption);
  checks.Require(found.has_value(), "window found by its caption");
  WedgeWindow& w = *found;
  checks.Require(WaitFor([&] { return EnabledOf(w.open); }), "port scan over");
  SetTextOf(w.delay, "100");
  Press(w.open);
  checks.Require(WaitFor([&] { return ButtonsShowOpen(w); }), "port open");
  TypingTarget target;

  auto cycle = [&](int i) {
    const std::string when = "cycle " + std::to_string(i);
    scanner.reset();
    checks.Require(AskLinuxSide(arguments.control, "unplug", "unplugged"), when + ": pulled");
    checks.Require(WaitFor([&] { return TextOf(w.status) == away; }, std::chrono::seconds(15)),
                   when + ": status reads " + Visible(TextOf(w.status)));
    checks.Require(AskLinuxSide(arguments.control, "plug", "plugged"), when + ": plugged back");
    checks.Require(WaitFor([&] { return TextOf(w.status).empty(); }, std::chrono::seconds(15)),
                   when + ": status emptied");
    scanner.emplace(arguments.partner);
    checks.Require(scanner->Opened(), when + ": far end opens again");
    checks.Require(target.Focus(), when + ": the driver's text field has the focus");
    target.Clear();
    const std::string scan = std::to_string(i);
    checks.Require(scanner->Send(scan), when + ": scan sent");
    checks.Require(WaitFor([&] { return target.Typed() == scan; }, std::chrono::seconds(15)),
                   when + ": typed " + Visible(target.Typed()));
  };
  // Counted with the port closed by "Закрыть", which returns once the
  // port's watcher has ended. While the port is open Wine runs a thread of
  // its own for each pending WaitCommEvent, which comes and goes with every
  // chunk, so a count then says nothing about the program's own threads.
  auto closed_port = [&](const std::string& when) {
    Press(w.close);
    checks.Require(WaitFor([&] { return EnabledOf(w.open) && !EnabledOf(w.close); }),
                   when + ": port closed");
  };
  auto reopen = [&](const std::string& when) {
    Press(w.open);
    checks.Require(WaitFor([&] { return ButtonsShowOpen(w); }), when + ": port open again");
  };
  // The first return makes whatever the program keeps from then on.
  cycle(0);
  closed_port("before the cycles");
  // Two counts in a row that agree: nothing of the closing is still ending.
  std::optional<Holdings> before;
  std::optional<Holdings> previous;
  WaitFor(
      [&] {
        previous = before;
        before = CountHoldings(arguments.control);
        return before && previous && before->descriptors == previous->descriptors &&
               before->threads == previous->threads;
      },
      std::chrono::seconds(10));
  checks.Require(before && before->descriptors > 0 && before->threads > 0,
                 "the program's descriptors and threads counted");
  reopen("before the cycles");
  for (int i = 1; i <= 100; ++i) cycle(i);
  closed_port("after 100 cycles");
  // The same again once whatever the closing ends has ended; a leak stays.
  std::optional<Holdings> after;
  WaitFor(
      [&] {
        after = CountHoldings(arguments.control);
        return after && after->descriptors == before->descriptors &&
               after->threads == before->threads;
      },
      std::chrono::seconds(10));
  checks.Require(after.has_value(), "counted again after 100 cycles");
  checks.Check(after->descriptors == before->descriptors,
               "descriptors: " + std::to_string(before->descriptors) + " before, " +
                   std::to_string(after->descriptors) + " after 100 cycles");
  checks.Check(after->threads == before->threads, "threads: " + std::to_string(before->threads) +
                                                      " before, " + std::to_string(after->threads) +
                                                      " after 100 cycles");
  PostMessageW(w.window, WM_CLOSE, 0, 0);
  const std::optional<DWORD> code = program.WaitForExit(20000);
  checks.Check(code == DWORD{0}, "the program ends with exit code 0");
}

}  // namespace driver
