// Cases that work the program's window as a user would.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "cases.h"
#include "program.h"
#include "screenshot.h"
#include "serial_end.h"
#include "text.h"
#include "typing_target.h"
#include "wait.h"
#include "window_view.h"

namespace driver {

namespace {

constexpr char kCaption[] = "Режим клавиатуры COM сканера";

// Enabled states of the controls, in the order of the window's table.
struct States {
  bool ports, open, close, prefix, postfix, delay, crlf;
};
constexpr States kPortsFound{true, true, false, true, true, true, true};
constexpr States kNoPortFound{false, false, false, false, false, true, true};
constexpr States kPortOpen{true, false, true, true, true, true, true};
constexpr States kPortClosed = kPortsFound;

struct StateRow {
  const char* name;
  HWND control;
  bool enabled;
};

std::vector<StateRow> StateRows(const WedgeWindow& w, const States& expected) {
  return {{"port list", w.ports, expected.ports},   {"Открыть", w.open, expected.open},
          {"Закрыть", w.close, expected.close},     {"prefix", w.prefix, expected.prefix},
          {"postfix", w.postfix, expected.postfix}, {"pause", w.delay, expected.delay},
          {"check box", w.crlf, expected.crlf}};
}

// A handler switches its controls one after the other: waits until all of
// them show the situation, then reports each one that does not.
void CheckStates(const WedgeWindow& w, const States& expected, const std::string& situation,
                 Checks& checks) {
  const std::vector<StateRow> rows = StateRows(w, expected);
  WaitFor([&] {
    for (const StateRow& row : rows) {
      if (EnabledOf(row.control) != row.enabled) return false;
    }
    return true;
  });
  for (const StateRow& row : rows) {
    checks.Check(EnabledOf(row.control) == row.enabled,
                 situation + ": " + row.name + (row.enabled ? " enabled" : " disabled"));
  }
}

std::string Joined(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
  return "[" + joined + "]";
}

// One start of the program, up to the end of its port scan.
struct Session {
  Program program;
  WedgeWindow window;

  Session(const std::string& path, Checks& checks) : program(path) {
    std::optional<WedgeWindow> found = WedgeWindow::Find(kCaption);
    if (!found) checks.Require(false, "window found by its caption; " + InsteadOfWindow(program));
    window = *found;
    std::string missing;
    for (const auto& [name, control] : {std::pair{"port list", window.ports},
                                        {"Открыть", window.open},
                                        {"Закрыть", window.close},
                                        {"check box", window.crlf},
                                        {"prefix", window.prefix},
                                        {"status line", window.status},
                                        {"credit", window.credit}}) {
      if (control == nullptr) missing += std::string(" ") + name;
    }
    checks.Require(missing.empty(), "every control found; missing:" + missing);
    // The scan is over when the list or the prefix field changes its state.
    checks.Require(WaitFor([&] { return EnabledOf(window.ports) || !EnabledOf(window.prefix); }),
                   "port scan over");
  }

  // Closes the window with its close button's message; the program must end
  // with exit code 0.
  void CloseWindow(Checks& checks) {
    PostMessageW(window.window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> code = program.WaitForExit(20000);
    checks.Check(code.has_value(), "the program ends when its window is closed");
    if (code) checks.Check(*code == 0, "exit code 0, got " + std::to_string(*code));
  }
};

// Waits for the text field to read `expected`; reports what it read.
void ExpectTyped(const TypingTarget& target, const std::string& expected, const std::string& what,
                 Checks& checks) {
  WaitFor([&] { return target.Typed() == expected; }, std::chrono::seconds(15));
  checks.Check(target.Typed() == expected,
               what + ": typed " + Visible(target.Typed()) + ", expected " + Visible(expected));
}

// Designed place and client size; fixed single border that can be
// minimised only. (The icon is looked at in the file and by the widgetset
// check: Wine refuses WM_GETICON from another process.)
void CheckFrame(const WedgeWindow& w, Checks& checks) {
  RECT client{}, outer{};
  GetClientRect(w.window, &client);
  GetWindowRect(w.window, &outer);
  checks.Check(
      client.right == 641 && client.bottom == 118,
      "client area " + std::to_string(client.right) + " x " + std::to_string(client.bottom));
  checks.Check(outer.left == 488 && outer.top == 174,
               "window at " + std::to_string(outer.left) + ", " + std::to_string(outer.top));
  const LONG_PTR style = GetWindowLongPtrW(w.window, GWL_STYLE);
  checks.Check((style & WS_THICKFRAME) == 0, "the border cannot be dragged");
  checks.Check((style & WS_MAXIMIZEBOX) == 0, "no maximise button");
  checks.Check((style & WS_MINIMIZEBOX) != 0, "minimise button");
}

// Tab moves through the enabled controls in their designed order.
void CheckTabOrder(const WedgeWindow& w, Checks& checks) {
  const std::vector<HWND> expected = {w.ports, w.open, w.prefix, w.postfix, w.delay, w.crlf};
  std::vector<HWND> sequence;
  HWND first = GetNextDlgTabItem(w.window, nullptr, FALSE);
  for (HWND h = first; h != nullptr && sequence.size() < 16;) {
    sequence.push_back(h);
    h = GetNextDlgTabItem(w.window, h, FALSE);
    if (h == first) break;
  }
  std::string names;
  for (HWND h : sequence) names += "[" + TextOf(h) + "]";
  checks.Check(sequence == expected, "Tab order " + names);
}

void StartUp(const CaseArguments& arguments, Checks& checks) {
  Session session(arguments.program, checks);
  const WedgeWindow& w = session.window;
  CheckStates(w, kPortsFound, "ports found", checks);
  checks.Check(w.Items() == arguments.ports,
               "port list " + Joined(w.Items()) + ", expected " + Joined(arguments.ports));
  checks.Check(w.Selection() == 0 && TextOf(w.ports) == arguments.ports.front(),
               "first port selected");
  const struct {
    const char* name;
    HWND control;
    const char* text;
  } texts[] = {{"prefix", w.prefix, ""},
               {"postfix", w.postfix, ""},
               {"pause", w.delay, "1000"},
               {"status line", w.status, ""},
               {"credit", w.credit, "tervolin"}};
  for (const auto& row : texts) {
    checks.Check(TextOf(row.control) == row.text,
                 std::string(row.name) + " reads " + Visible(TextOf(row.control)));
  }
  checks.Check(!w.Ticked(), "check box not ticked");
  CheckFrame(w, checks);
  CheckTabOrder(w, checks);
  if (!arguments.screenshot.empty()) {
    Pump(std::chrono::milliseconds(300));  // let every control paint
    checks.Check(SaveScreenshot(w.window, arguments.screenshot), "screenshot written");
  }
  session.CloseWindow(checks);
}

void NoPort(const CaseArguments& arguments, Checks& checks) {
  Session session(arguments.program, checks);
  checks.Check(session.window.Items().empty() && TextOf(session.window.ports).empty(),
               "port list empty: " + Joined(session.window.Items()));
  CheckStates(session.window, kNoPortFound, "no port found", checks);
  session.CloseWindow(checks);
}

void OpenPort(Session& session, Checks& checks) {
  Press(session.window.open);
  CheckStates(session.window, kPortOpen, "port open", checks);
}

void Scan(const CaseArguments& arguments, Checks& checks) {
  // Held before the start, so the port scan does not list the far end.
  SerialEnd scanner(arguments.partner);
  checks.Require(scanner.Opened(), "far end " + arguments.partner + " opens");
  Session session(arguments.program, checks);
  WedgeWindow& w = session.window;
  CheckStates(w, kPortsFound, "ports found", checks);
  checks.Check(w.Items() == arguments.ports, "port list " + Joined(w.Items()));
  SetTextOf(w.prefix, "<");
  SetTextOf(w.postfix, ">");
  SetTextOf(w.delay, "3000");  // ample time to send the second chunk
  OpenPort(session, checks);

  TypingTarget target;
  checks.Require(target.Focus(), "the driver's text field has the focus");
  // The first chunk starts a scan; the second comes within the pause and is
  // typed without a prefix; the postfix ends the scan after the pause.
  checks.Require(scanner.Send("abc"), "scan sent");
  ExpectTyped(target, "<abc", "first chunk with the prefix", checks);
  checks.Require(scanner.Send("12"), "second chunk sent");
  ExpectTyped(target, "<abc12>", "second chunk, then the postfix", checks);

  // With the check box ticked, a chunk loses its line end.
  Press(w.crlf);
  checks.Check(WaitFor([&] { return w.Ticked(); }), "check box ticked");
  checks.Require(target.Focus(), "the driver's text field has the focus again");
  target.Clear();
  checks.Require(scanner.Send("X\r\n"), "scan with a line end sent");
  ExpectTyped(target, "<X>", "line end removed", checks);

  Press(w.close);
  CheckStates(w, kPortClosed, "port closed", checks);
  session.CloseWindow(checks);
}

void BusyPort(const CaseArguments& arguments, Checks& checks) {
  Session session(arguments.program, checks);
  const std::string port = arguments.ports.front();
  CheckStates(session.window, kPortsFound, "ports found", checks);
  checks.Require(TextOf(session.window.ports) == port, port + " selected");
  SerialEnd other_opener(port);
  checks.Require(other_opener.Opened(), "another opener holds " + port);
  Press(session.window.open);
  const std::optional<MessageBoxView> box = MessageBoxView::Find(session.program.Title());
  checks.Require(box.has_value(), "message box captioned " + session.program.Title());
  checks.Check(box->text == "Невозможно открыть порт " + port, "box reads " + Visible(box->text));
  box->PressOk();
  checks.Check(WaitFor([&] { return !IsWindow(box->box); }), "OK dismisses the box");
  CheckStates(session.window, kPortsFound, "opening failed", checks);
  session.CloseWindow(checks);
}

// Also run on a renamed copy of the program: the caption of the box follows
// the file name.
void BadPause(const CaseArguments& arguments, Checks& checks) {
  Session session(arguments.program, checks);
  CheckStates(session.window, kPortsFound, "ports found", checks);
  SetTextOf(session.window.delay, "abc");
  Press(session.window.open);
  const std::optional<MessageBoxView> box = MessageBoxView::Find(session.program.Title());
  checks.Require(box.has_value(), "error box captioned " + session.program.Title());
  const std::string expected = "\"abc\" is an invalid integer.";
  checks.Check(box->text.rfind(expected, 0) == 0, "box reads " + Visible(box->text));
  box->PressOk();
  checks.Check(WaitFor([&] { return !IsWindow(box->box); }), "OK dismisses the box");
  CheckStates(session.window, kPortsFound, "pause not a whole number", checks);
  session.CloseWindow(checks);
}

// A copy of the program under another name, removed again afterwards.
class RenamedCopy {
 public:
  RenamedCopy(const std::string& program, const std::string& name) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    path_ = Utf8(folder) + name;
    made_ = CopyFileW(Wide(program).c_str(), Wide(path_).c_str(), FALSE) != FALSE;
  }
  ~RenamedCopy() { DeleteFileW(Wide(path_).c_str()); }
  bool Made() const { return made_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool made_;
};

// The title, and with it the caption of every box, is the file's name.
void Renamed(const CaseArguments& arguments, Checks& checks) {
  const RenamedCopy copy(arguments.program, "копия сканера.exe");
  checks.Require(copy.Made(), "renamed copy " + copy.Path());
  CaseArguments renamed = arguments;
  renamed.program = copy.Path();
  BadPause(renamed, checks);
}

void CloseWhileOpen(const CaseArguments& arguments, Checks& checks) {
  Session session(arguments.program, checks);
  CheckStates(session.window, kPortsFound, "ports found", checks);
  OpenPort(session, checks);
  session.CloseWindow(checks);
  SerialEnd after(arguments.ports.front());
  checks.Check(after.Opened(), arguments.ports.front() + " is free after the program's end");
}

}  // namespace

void VersionCase(const CaseArguments& arguments, Checks& checks);
void LayoutCase(const CaseArguments& arguments, Checks& checks);
void MarkingCodeCase(const CaseArguments& arguments, Checks& checks);
void ReplugCase(const CaseArguments& arguments, Checks& checks);
void ReplugCyclesCase(const CaseArguments& arguments, Checks& checks);
void ChunkDuringTyping(const CaseArguments& arguments, Checks& checks);
void FullSpeedStream(const CaseArguments& arguments, Checks& checks);
void CloseRefused(const CaseArguments& arguments, Checks& checks);
void RefusedWindow(const CaseArguments& arguments, Checks& checks);

// On a screen too small for the designed place the whole window, frame
// included, lies inside the work area, moved the least distance: against
// its right edge, or its bottom one; the client area keeps its size.
void SmallScreen(const CaseArguments& arguments, Checks& checks) {
  Session session(arguments.program, checks);
  const WedgeWindow& w = session.window;
  RECT client{}, outer{};
  GetClientRect(w.window, &client);
  GetWindowRect(w.window, &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  checks.Require(GetMonitorInfoW(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &monitor),
                 "the window's monitor");
  const RECT& work = monitor.rcWork;
  const auto text = [](const RECT& r) {
    return std::to_string(r.left) + ", " + std::to_string(r.top) + " to " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom);
  };
  checks.Check(outer.left >= work.left && outer.top >= work.top && outer.right <= work.right &&
                   outer.bottom <= work.bottom,
               "window " + text(outer) + " inside the work area " + text(work));
  const LONG width = outer.right - outer.left, height = outer.bottom - outer.top;
  const LONG left = std::min<LONG>(488, work.right - width);
  const LONG top = std::min<LONG>(174, work.bottom - height);
  checks.Check(outer.left == left && outer.top == top,
               "window at " + std::to_string(outer.left) + ", " + std::to_string(outer.top) +
                   ", expected " + std::to_string(left) + ", " + std::to_string(top));
  checks.Check(
      client.right == 641 && client.bottom == 118,
      "client area " + std::to_string(client.right) + " x " + std::to_string(client.bottom));
  if (!arguments.screenshot.empty()) {
    Pump(std::chrono::milliseconds(300));
    checks.Check(SaveScreenshot(w.window, arguments.screenshot), "screenshot written");
  }
  session.CloseWindow(checks);
}

bool RunCase(const std::string& name, const CaseArguments& arguments, Checks& checks) {
  const struct {
    const char* name;
    void (*run)(const CaseArguments&, Checks&);
  } cases[] = {{"startup", StartUp},
               {"smallscreen", SmallScreen},
               {"noport", NoPort},
               {"scan", Scan},
               {"busy", BusyPort},
               {"badpause", BadPause},
               {"renamed", Renamed},
               {"closeopen", CloseWhileOpen},
               {"version", VersionCase},
               {"layouts", LayoutCase},
               {"markingcode", MarkingCodeCase},
               {"replug", ReplugCase},
               {"replugcycles", ReplugCyclesCase},
               {"chunkduringtyping", ChunkDuringTyping},
               {"stream", FullSpeedStream},
               {"closerefused", CloseRefused},
               {"refusedwindow", RefusedWindow}};
  for (const auto& c : cases) {
    if (name != c.name) continue;
    try {
      c.run(arguments, checks);
    } catch (const CaseAborted&) {
    }
    return true;
  }
  return false;
}

}  // namespace driver
