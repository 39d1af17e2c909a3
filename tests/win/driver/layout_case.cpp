// Scans typed with the keyboard layout that Wine took from the X keymap
// (set before Wine started): every character of the prefix, the scan and the
// postfix arrives in the driver's text field as itself, whatever key, AltGr
// or no key at all the layout has for it.
//   layouts <program.exe> ports=COM10 partner=COM11 [driver_layout=00000419]
// With driver_layout the driver's own thread, the one that owns the text
// field, first asks for that layout, so that it differs from the program's.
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

struct Row {
  const char* name;
  std::string prefix, scan, postfix;
  std::string expected;  // as the multi-line field keeps it
};

// What the program's ANSI code page makes of port bytes, as UTF-8.
std::string FromCodePage(const std::string& bytes) {
  std::wstring wide(bytes.size(), L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                         wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(length));
  return Utf8(wide);
}

std::vector<Row> Rows() {
  const std::string latin = "\xE4\xF6\xFC\xDF";  // port bytes: äöüß in Windows-1252
  return {
      {"EAN-13", "", "4006381333931", "\r", "4006381333931\r\n"},
      {"Code 128", "", "AB-12/x.Z_9", "\r", "AB-12/x.Z_9\r\n"},
      {"AltGr characters after a GS1 prefix", "]C1", "@[]{}|\\~^", "\r", "]C1@[]{}|\\~^\r\n"},
      {"Cyrillic prefix", "Скан: ", "4006381333931", "\r", "Скан: 4006381333931\r\n"},
      {"euro prefix and postfix", "€", "12.50", " €\r", "€12.50 €\r\n"},
      {"other control bytes type nothing", "", "A\002B\177C\026D", "\r",
       "ABCD\r\n"},  // STX, DEL, SYN
      {"port bytes outside ASCII", "", latin, "\r", FromCodePage(latin) + "\r\n"},
      {"Backspace and Tab keep their keys", "", "AB\bC\tD", "\r", "AC\tD\r\n"},
      {"a postfix beyond 16 bits", "", "7", "😀\r", "7😀\r\n"},
  };
}

std::string LayoutName(HKL layout) {
  char name[32];
  std::snprintf(name, sizeof name, "%08llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(layout)));
  return name;
}

// Asks for another layout on this thread, by its name and then by its
// handle, and reports what the system did.
void UseOtherLayout(const std::string& id) {
  const HKL before = GetKeyboardLayout(0);
  const HKL loaded = LoadKeyboardLayoutW(Wide(id).c_str(), KLF_ACTIVATE);
  std::printf("driver thread: layout %s; LoadKeyboardLayout(%s) gave %s\n",
              LayoutName(before).c_str(), id.c_str(), LayoutName(loaded).c_str());
  const auto language = static_cast<uintptr_t>(std::stoul(id, nullptr, 16) & 0xFFFF);
  const auto wanted = reinterpret_cast<HKL>(language << 16 | language);
  SetLastError(0);
  const HKL previous = ActivateKeyboardLayout(wanted, 0);
  std::printf("driver thread: ActivateKeyboardLayout(%s) %s (error %lu); layout now %s\n",
              LayoutName(wanted).c_str(), previous != nullptr ? "succeeded" : "failed",
              static_cast<unsigned long>(GetLastError()), LayoutName(GetKeyboardLayout(0)).c_str());
}

void Layouts(const CaseArguments& arguments, Checks& checks) {
  if (!arguments.driver_layout.empty()) UseOtherLayout(arguments.driver_layout);
  std::printf("code page %u, layout %s\n", GetACP(), LayoutName(GetKeyboardLayout(0)).c_str());

  SerialEnd scanner(arguments.partner);
  checks.Require(scanner.Opened(), "far end " + arguments.partner + " opens");
  Program program(arguments.program);
  std::optional<WedgeWindow> found = WedgeWindow::Find(kCaption);
  checks.Require(found.has_value(), "window found by its caption");
  const WedgeWindow w = *found;
  // The port scan is over when the list or the prefix field changes its
  // state; it takes a while on a busy machine.
  checks.Require(
      WaitFor([&] { return EnabledOf(w.ports) || !EnabledOf(w.prefix); }, std::chrono::seconds(60)),
      "port scan over");
  std::string listed;
  for (const std::string& item : w.Items()) listed += " " + item;
  // The controls are switched one after the other.
  checks.Require(WaitFor([&] { return EnabledOf(w.open); }, std::chrono::seconds(10)),
                 "port found; listed:" + listed);
  SetTextOf(w.delay, "200");
  Press(w.open);
  checks.Require(WaitFor([&] { return EnabledOf(w.close); }), "port open");

  TypingTarget target;
  checks.Require(target.Focus(), "the driver's text field has the focus");
  for (const Row& row : Rows()) {
    target.Clear();
    SetTextOf(w.prefix, row.prefix);
    SetTextOf(w.postfix, row.postfix);
    checks.Require(scanner.Send(row.scan), std::string(row.name) + ": scan sent");
    WaitFor([&] { return target.Typed() == row.expected; }, std::chrono::seconds(10));
    checks.Check(target.Typed() == row.expected, std::string(row.name) + ": typed " +
                                                     Visible(target.Typed()) + ", expected " +
                                                     Visible(row.expected));
    // The scan is over once its postfix is typed; wait a moment for anything
    // typed after it, which the next row would otherwise pick up.
    Pump(std::chrono::milliseconds(100));
  }
  PostMessageW(w.window, WM_CLOSE, 0, 0);
  checks.Check(program.WaitForExit(20000).has_value(),
               "the program ends when its window is closed");
}

}  // namespace

void LayoutCase(const CaseArguments& arguments, Checks& checks) {
  Layouts(arguments, checks);
}

}  // namespace driver
