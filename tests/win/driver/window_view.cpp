#include "window_view.h"

#include <algorithm>

#include "program.h"
#include "text.h"
#include "wait.h"

namespace driver {

namespace {

constexpr UINT kAnswerWithin = 5000;  // ms for another process to answer

LRESULT Ask(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(hwnd, message, wparam, lparam, SMTO_ABORTIFHUNG, kAnswerWithin, &answer);
  return static_cast<LRESULT>(answer);
}

bool Answers(HWND hwnd) {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerWithin, &answer) != 0;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  std::wstring lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
  return lower;
}

RECT ScreenRect(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return rect;
}

// A named callback, not a lambda: 32-bit Windows calls it as stdcall.
BOOL CALLBACK CollectChild(HWND hwnd, LPARAM data) {
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
  return TRUE;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND TopLevel(const std::wstring& class_name, const std::string& caption) {
  return FindWindowW(class_name.empty() ? nullptr : class_name.c_str(), Wide(caption).c_str());
}

}  // namespace

std::string TextOf(HWND hwnd) {
  const LRESULT length = Ask(hwnd, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = Ask(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(copied));
  return Utf8(text);
}

bool EnabledOf(HWND hwnd) {
  return IsWindowEnabled(hwnd) != FALSE;
}

void SetTextOf(HWND hwnd, const std::string& text) {
  const std::wstring wide = Wide(text);
  Ask(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void Press(HWND button) {
  PostMessageW(button, BM_CLICK, 0, 0);
}

std::optional<WedgeWindow> WedgeWindow::Find(const std::string& caption) {
  WedgeWindow view;
  if (!WaitFor([&] { return (view.window = TopLevel(L"", caption)) != nullptr; })) {
    return std::nullopt;
  }
  // All controls exist before the window is shown; wait until it is.
  if (!WaitFor([&] { return IsWindowVisible(view.window) != FALSE; })) return std::nullopt;
  // The window shows just before its thread first waits for messages.
  // Until then Wine counts a thread that has not looked at its queue for
  // five seconds (a slow start on a loaded machine) as hung, and every
  // question to it fails at once; asked now, the controls would read as
  // empty.
  if (!WaitFor([&] { return Answers(view.window); })) return std::nullopt;
  std::vector<HWND> edits, labels;
  for (HWND child : Descendants(view.window)) {
    const std::wstring kind = ClassOf(child);
    const std::string text = TextOf(child);
    if (kind == L"combobox") view.ports = child;
    if (kind == L"edit" && GetParent(child) != view.ports) edits.push_back(child);
    if (kind == L"static") labels.push_back(child);
    if (kind == L"button" && text == "Открыть") view.open = child;
    if (kind == L"button" && text == "Закрыть") view.close = child;
    if (kind == L"button" && text == "убрать CRLF") view.crlf = child;
    if (kind == L"static" && text == "tervolin") view.credit = child;
  }
  std::sort(edits.begin(), edits.end(),
            [](HWND a, HWND b) { return ScreenRect(a).left < ScreenRect(b).left; });
  if (edits.size() == 3) {
    view.prefix = edits[0];
    view.postfix = edits[1];
    view.delay = edits[2];
  }
  // The status line is the label of the bottom row at its left.
  const LONG bottom_row = view.delay != nullptr ? ScreenRect(view.delay).bottom : LONG_MAX;
  for (HWND label : labels) {
    if (ScreenRect(label).top < bottom_row || label == view.credit) continue;
    if (view.status == nullptr || ScreenRect(label).left < ScreenRect(view.status).left) {
      view.status = label;
    }
  }
  return view;
}

std::vector<std::string> WedgeWindow::Items() const {
  std::vector<std::string> items;
  const LRESULT count = Ask(ports, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = Ask(ports, CB_GETLBTEXTLEN, i, 0);
    std::wstring item(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const LRESULT copied = Ask(ports, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    items.push_back(Utf8(item));
  }
  return items;
}

int WedgeWindow::Selection() const {
  return static_cast<int>(Ask(ports, CB_GETCURSEL, 0, 0));
}

bool WedgeWindow::Ticked() const {
  return Ask(crlf, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::optional<MessageBoxView> MessageBoxView::Find(const std::string& caption,
                                                   std::chrono::milliseconds limit) {
  MessageBoxView view;
  if (!WaitFor([&] { return (view.box = TopLevel(L"#32770", caption)) != nullptr; }, limit)) {
    return std::nullopt;
  }
  // The text of a message box is the static control with id 0xFFFF.
  WaitFor([&] { return GetDlgItem(view.box, 0xFFFF) != nullptr; });
  view.text = TextOf(GetDlgItem(view.box, 0xFFFF));
  return view;
}

void MessageBoxView::PressOk() const {
  Press(GetDlgItem(box, IDOK));
}

std::string InsteadOfWindow(Program& program) {
  if (const std::optional<DWORD> code = program.WaitForExit(0)) {
    return "the program ended with exit code " + std::to_string(*code);
  }
  const std::optional<MessageBoxView> box =
      MessageBoxView::Find(program.Title(), std::chrono::milliseconds(0));
  if (box) return "the program shows \"" + box->text + "\"";
  return "the program shows nothing";
}

}  // namespace driver
