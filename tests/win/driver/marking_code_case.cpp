// Marking codes (GS1 DataMatrix) and the other separators of barcode data,
// with the keyboard layout that Wine took from the X keymap: GS, FS, RS, US
// and EOT reach a window that reads its characters (WM_CHAR) as themselves,
// from the port and from the prefix and postfix; the control bytes that are
// editing commands in an edit control (copy, paste, cut, undo) type nothing
// and paste nothing.
//   markingcode <program.exe> ports=COM10 partner=COM11
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cases.h"
#include "char_recorder.h"
#include "opened_wedge.h"
#include "text.h"
#include "typing_target.h"
#include "wait.h"
#include "window_view.h"

namespace driver {

namespace {

constexpr char kSeparators[] = "\004\034\035\036\037";  // EOT, FS, GS, RS, US
// A marking code as a scanner sends it: GTIN, serial number, then the
// verification key and code, the fields of variable length ended by GS.
constexpr char kMarkingCode[] = "0104601234567893215ABCdef\03591EE07\03592xyzXYZ==";
// ETX, SYN, CAN, SUB: copy, paste, cut and undo in an edit control.
constexpr char kEditingCommands[] = "A\003B\026C\030D\032E";
constexpr char kClipboardText[] = "PASTED";

struct Row {
  const char* name;
  std::string prefix, scan, postfix;
  std::string expected;  // as the recorder gets it
};

std::vector<Row> Rows() {
  const std::string code = kMarkingCode;
  return {
      {"marking code", "", code, "\r", code + "\r"},
      {"every separator", "", "A\034B\035C\036D\037E\004F", "\r", "A\034B\035C\036D\037E\004F\r"},
      {"separators in the prefix and postfix", "\x1e", code, "\x1d\x04\r",
       "\x1e" + code + "\x1d\x04\r"},
      {"editing commands type nothing", "", kEditingCommands, "\r", "ABCDE\r"},
  };
}

// The separators are port bytes: the code pages of Russian and Western
// Windows, and the one in use, must take them as themselves.
void CheckCodePages(Checks& checks) {
  for (const UINT code_page : {UINT{1251}, UINT{1252}, GetACP()}) {
    wchar_t wide[8] = {};
    const int length = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, kSeparators,
                                           sizeof kSeparators - 1, wide, 8);
    checks.Check(std::wstring(wide, length > 0 ? length : 0) == L"\x04\x1c\x1d\x1e\x1f",
                 "code page " + std::to_string(code_page) + " takes the separators as themselves");
  }
}

bool PutOnClipboard(const std::string& text) {
  const std::wstring wide = Wide(text);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  if (memory == nullptr) return false;
  void* locked = GlobalLock(memory);
  std::memcpy(locked, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  if (!put) GlobalFree(memory);  // the clipboard owns it only once it is set
  CloseClipboard();
  return put;
}

// Waits for the scan's last character, then a moment for anything typed
// after it, which the next scan would otherwise pick up.
template <typename Target>
std::string TypedScan(const Target& target, const std::string& expected) {
  WaitFor([&] { return target.Typed() == expected; }, std::chrono::seconds(10));
  Pump(std::chrono::milliseconds(200));
  return target.Typed();
}

}  // namespace

void MarkingCodeCase(const CaseArguments& arguments, Checks& checks) {
  std::printf("code page %u, layout %08llx\n", GetACP(),
              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0))));
  CheckCodePages(checks);
  OpenedWedge wedge(arguments, "", "", "200", checks);

  {
    CharRecorder recorder;
    checks.Require(recorder.Focus(), "the recording window has the focus");
    for (const Row& row : Rows()) {
      recorder.Clear();
      SetTextOf(wedge.window.prefix, row.prefix);
      SetTextOf(wedge.window.postfix, row.postfix);
      checks.Require(wedge.scanner.Send(row.scan), std::string(row.name) + ": scan sent");
      const std::string typed = TypedScan(recorder, row.expected);
      checks.Check(typed == row.expected, std::string(row.name) + ": recorded " + Visible(typed) +
                                              ", expected " + Visible(row.expected));
    }
  }

  // An edit control pastes, copies, cuts and undoes for those characters;
  // with text on the clipboard a paste would show.
  TypingTarget field;
  checks.Require(field.Focus(), "the edit control has the focus");
  checks.Require(PutOnClipboard(kClipboardText), "text put on the clipboard");
  SetTextOf(wedge.window.prefix, "");
  SetTextOf(wedge.window.postfix, "\r");
  checks.Require(wedge.scanner.Send(kEditingCommands), "editing commands sent");
  const std::string typed = TypedScan(field, "ABCDE\r\n");
  checks.Check(typed == "ABCDE\r\n", "editing commands in an edit control: " + Visible(typed) +
                                         ", expected \"ABCDE\\r\\n\"");
  // The same paste as a character does paste: the clipboard was live.
  SendMessageW(GetFocus(), WM_CHAR, 0x16, 0);
  checks.Check(field.Typed() == typed + kClipboardText,
               "a paste character sent by the driver pastes: " + Visible(field.Typed()));

  // What a plain edit control makes of the separators, for the record.
  field.Clear();
  checks.Require(wedge.scanner.Send(kMarkingCode), "marking code sent to the edit control");
  WaitFor([&] { return field.Typed().ends_with("\r\n"); }, std::chrono::seconds(10));
  std::printf("an edit control shows the marking code as %s\n", Visible(field.Typed()).c_str());

  wedge.CloseAll(checks);
}

}  // namespace driver
