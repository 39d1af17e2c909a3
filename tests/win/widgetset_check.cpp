// Checks of the Win32 widgetset, run under Wine. A form laid out like the
// program's window is built through the widget layer; it is then looked at
// and worked through Win32 only, as another program would. Prints one line
// per failed check and ends with exit code 1 if there was any.
#include "lcl/win32/windows_api.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lcl/application.h"
#include "lcl/forms.h"
#include "lcl/sysutils.h"
#include "lcl/timer.h"
#include "lcl/win32/gdi_object.h"
#include "lcl/win32/owned_window.h"
#include "lcl/win32/unicode.h"
#include "lcl/win32/window_peer.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::printf("FAILED: %s\n", what.c_str());
  std::fflush(stdout);
}

std::wstring WindowText(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

// Dispatches messages until `done()` holds; false if it did not within 10 s.
bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

struct TextSearch {
  const wchar_t* text;
  HWND found = nullptr;
};

// A named callback, not a lambda: 32-bit Windows calls it as stdcall.
BOOL CALLBACK MatchText(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<TextSearch*>(data);
  if (WindowText(hwnd) != search->text) return TRUE;
  search->found = hwnd;
  return FALSE;
}

HWND ChildWithText(HWND form, const wchar_t* text) {
  TextSearch search{text};
  EnumChildWindows(form, MatchText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class TestForm : public TForm {
 public:
  explicit TestForm(TComponent* owner) : TForm(owner) {
    Bounds = {488, 174, 641, 118};
    SetText("Проверка виджетов");
    BorderStyle = TFormBorderStyle::bsSingle;
    BorderIcons = {.system_menu = true, .minimize = true, .maximize = false};
    top = Make<TPanel>(this, {2, 2, 637, 38});
    top->BevelOuter = TBevelCut::bvNone;
    auto* caption = Make<TLabel>(top, {0, 0, 133, 38}, "Выберите порт: ");
    caption->Alignment = TAlignment::taCenter;
    ports = Make<TComboBox>(top, {133, 0, 177, 33});
    ports->Style = TComboBoxStyle::csDropDownList;
    ports->ItemHeight = 25;
    buttons = Make<TPanel>(top, {371, 0, 266, 38});
    buttons->BevelOuter = TBevelCut::bvNone;
    open = Make<TButton>(buttons, {68, 0, 103, 38}, "Открыть");
    close = Make<TButton>(buttons, {171, 0, 95, 38}, "Закрыть");
    bottom = Make<TPanel>(this, {2, 50, 637, 30});
    bottom->BevelOuter = TBevelCut::bvNone;
    prefix = Make<TEdit>(bottom, {82, 0, 80, 30}, "p");
    postfix = Make<TEdit>(bottom, {250, 0, 80, 30}, "q");
    delay = Make<TEdit>(bottom, {393, 0, 80, 30}, "1000");
    crlf = Make<TCheckBox>(bottom, {473, 0, 129, 30}, "убрать CRLF");
    status = Make<TLabel>(this, {2, 90, 52, 26}, "Label3");
    status->Align = TAlign::alLeft;
    credit = Make<TLabel>(this, {548, 90, 91, 26}, "tervolin");
    credit->Align = TAlign::alRight;
    credit->FontColor = clBlue;
    credit->Color = clBtnFace;
    credit->Transparent = false;
    credit->Cursor = TCursor::crHandPoint;
    credit->Alignment = TAlignment::taRightJustify;
    credit->Layout = TTextLayout::tlBottom;
    // Tab order deliberately unlike the order of creation.
    int tab = 0;
    for (TControl* c :
         std::initializer_list<TControl*>{ports, close, open, prefix, postfix, delay, crlf}) {
      c->TabOrder = tab++;
    }
    tick_timer = &TComponent::Create<TTimer>(*this);
    tick_timer->SetEnabled(false);
    tick_timer->SetInterval(20);
  }

  template <class T>
  T* Make(TControl* parent, TRect bounds, const std::string& text = "") {
    T& control = TComponent::Create<T>(*this);
    control.Parent = parent;
    control.Bounds = bounds;
    control.SetText(text);
    return &control;
  }

  TPanel *top, *buttons, *bottom;
  TComboBox* ports;
  TButton *open, *close;
  TEdit *prefix, *postfix, *delay;
  TCheckBox* crlf;
  TLabel *status, *credit;
  TTimer* tick_timer;
};

TestForm* form = nullptr;
HWND form_window = nullptr;

void CheckFrame() {
  RECT client, outer;
  GetClientRect(form_window, &client);
  GetWindowRect(form_window, &outer);
  Check(client.right == 641 && client.bottom == 118, "client area is 641 x 118");
  Check(outer.left == 488 && outer.top == 174, "window at 488, 174");
  const LONG_PTR style = GetWindowLongPtrW(form_window, GWL_STYLE);
  Check((style & WS_THICKFRAME) == 0, "single border cannot be resized");
  Check((style & WS_MAXIMIZEBOX) == 0, "no maximise button");
  Check((style & WS_MINIMIZEBOX) != 0 && (style & WS_SYSMENU) != 0, "minimise and system menu");
  Check(SendMessageW(form_window, WM_GETICON, ICON_BIG, 0) != 0, "form shows an icon");
  Check(Application->Title() == "widgetset_check", "title is the program file's name");
}

std::vector<std::wstring> TabSequence() {
  std::vector<std::wstring> sequence;
  HWND first = GetNextDlgTabItem(form_window, nullptr, FALSE);
  for (HWND h = first; h != nullptr && sequence.size() < 20;) {
    wchar_t class_name[64] = {};
    GetClassNameW(h, class_name, 64);
    sequence.push_back(std::wstring(class_name) == L"ComboBox" ? L"<list>" : WindowText(h));
    h = GetNextDlgTabItem(form_window, h, FALSE);
    if (h == first) break;
  }
  return sequence;
}

std::string Join(const std::vector<std::wstring>& items) {
  std::string joined;
  for (const auto& item : items) joined += "[" + lcl::win32::WideToUtf8(item) + "]";
  return joined;
}

void CheckTabOrder() {
  const std::vector<std::wstring> all = {L"<list>", L"Закрыть", L"Открыть",    L"p",
                                         L"q",      L"1000",    L"убрать CRLF"};
  Check(TabSequence() == all, "Tab follows TabOrder: " + Join(TabSequence()));
  form->ports->SetEnabled(false);
  form->close->SetEnabled(false);
  const std::vector<std::wstring> enabled = {L"Открыть", L"p", L"q", L"1000", L"убрать CRLF"};
  Check(TabSequence() == enabled, "Tab skips disabled controls: " + Join(TabSequence()));
  form->ports->SetEnabled(true);
  form->close->SetEnabled(true);
}

void CheckTexts() {
  HWND edit = ChildWithText(form_window, L"p");
  form->prefix->SetText("Пре€");
  Check(WindowText(edit) == L"Пре€", "UTF-8 text reaches the edit");
  SetWindowTextW(edit, L"тест\u00fc");
  Check(form->prefix->Text() == "тест\u00fc", "typed text reads back as UTF-8");
}

void CheckComboBox() {
  HWND list = FindWindowExW(GetParent(ChildWithText(form_window, L"Выберите порт: ")), nullptr,
                            L"ComboBox", nullptr);
  Check(list != nullptr, "combo box exists");
  Check((GetWindowLongPtrW(list, GWL_STYLE) & 3) == CBS_DROPDOWNLIST, "drop-down list style");
  // The item height sets the selection field: the closed list is taller
  // than the font alone would make it, and within its designed height.
  RECT closed;
  GetWindowRect(list, &closed);
  const LONG height = closed.bottom - closed.top;
  Check(height > 25 && height <= 33, "closed list height " + std::to_string(height));
  form->ports->Items.SetCommaText(",COM1,COM3,COM12");
  form->ports->Items.Delete(0);
  form->ports->SetItemIndex(1);
  Check(SendMessageW(list, CB_GETCOUNT, 0, 0) == 3, "three items");
  Check(SendMessageW(list, CB_GETCURSEL, 0, 0) == 1 && WindowText(list) == L"COM3",
        "selection shown");
  SendMessageW(list, CB_SETCURSEL, 2, 0);  // the user picks another
  Check(form->ports->ItemIndex() == 2 && form->ports->SelectedText() == "COM12",
        "user's pick read back");
  form->ports->Items.SetCommaText("COM7");
  Check(SendMessageW(list, CB_GETCOUNT, 0, 0) == 1 && form->ports->ItemIndex() == -1,
        "items replaced wholesale, no selection");
  form->ports->Clear();
  Check(SendMessageW(list, CB_GETCOUNT, 0, 0) == 0 && WindowText(list).empty(), "cleared");
}

void CheckClicks() {
  int opened = 0, credited = 0;
  form->open->OnClick = [&](TObject*) { ++opened; };
  form->credit->OnClick = [&](TObject*) { ++credited; };
  SendMessageW(ChildWithText(form_window, L"Открыть"), BM_CLICK, 0, 0);
  Check(opened == 1, "button click reaches OnClick");
  HWND label = ChildWithText(form_window, L"tervolin");
  SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Check(credited == 1, "label click reaches OnClick");
  SendMessageW(ChildWithText(form_window, L"убрать CRLF"), BM_CLICK, 0, 0);
  Check(form->crlf->Checked(), "check box ticked by a click");
  SendMessageW(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  Check(GetCursor() == LoadCursorW(nullptr, IDC_HAND), "hand cursor over the credit label");
  form->open->OnClick = nullptr;
  form->credit->OnClick = nullptr;
}

// The credit label paints blue text at its bottom right on the button face.
void CheckCreditPainting() {
  HWND label = ChildWithText(form_window, L"tervolin");
  RedrawWindow(form_window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT area;
  GetClientRect(label, &area);
  HDC dc = GetDC(label);
  int blue_top = 0, blue_bottom = 0, blue_left = 0;
  for (int y = 0; y < area.bottom; ++y) {
    for (int x = 0; x < area.right; ++x) {
      const COLORREF pixel = GetPixel(dc, x, y);
      if (GetBValue(pixel) < 128 || GetRValue(pixel) > 96 || GetGValue(pixel) > 96) continue;
      (y < area.bottom / 3 ? blue_top : blue_bottom)++;
      if (x < area.right / 4) ++blue_left;
    }
  }
  const COLORREF corner = GetPixel(dc, 0, 0);
  ReleaseDC(label, dc);
  Check(blue_bottom > 0, "blue text in the label");
  Check(blue_top == 0, "text placed at the bottom");
  Check(blue_left == 0, "text placed at the right");
  Check(corner == GetSysColor(COLOR_BTNFACE), "button face behind the text");
}

HWND HandleOf(const TControl& control) {
  auto* peer = dynamic_cast<lcl::win32::WindowPeer*>(control.Peer());
  return peer != nullptr ? peer->Handle() : nullptr;
}

RECT PlaceInParent(HWND hwnd) {
  RECT place;
  GetWindowRect(hwnd, &place);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// A label is at least as wide as its text, growing from the edge it is
// docked to; it never gets narrower than designed.
void CheckLabelsFitTheirText() {
  const struct {
    TLabel* label;
    const char* text;
    LONG fixed_edge;  // left for a label docked left, right for one docked right
  } rows[] = {{form->status, "Читаем порты....", 2},
              {form->status, "Невозможно открыть порт COM12 — проверьте кабель", 2},
              {form->status, "", 2},
              {form->credit, "tervolin и ещё много слов", 639},
              {form->credit, "tervolin", 639}};
  for (const auto& row : rows) {
    row.label->SetText(row.text);
    HWND hwnd = HandleOf(*row.label);
    HDC dc = GetDC(hwnd);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = SelectObject(dc, font);
    const std::wstring text = lcl::win32::Utf8ToWide(row.text);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(hwnd, dc);
    const RECT place = PlaceInParent(hwnd);
    const LONG width = place.right - place.left;
    const std::string what = "label reading \"" + std::string(row.text) + "\": ";
    Check(width >= extent.cx, what + "width " + std::to_string(width) + " covers its text (" +
                                  std::to_string(extent.cx) + ")");
    Check(width >= row.label->Bounds.width, what + "not narrower than designed");
    const LONG edge = row.label->Align == TAlign::alRight ? place.right : place.left;
    Check(edge == row.fixed_edge, what + "docked edge at " + std::to_string(edge));
    Check(place.bottom - place.top == row.label->Bounds.height, what + "designed height");
  }
}

// The focus stays where the user put it while a handler disables its
// control and enables it again (a refill of the port list does); only a
// control left disabled when the handler returns passes the focus on, as
// Tab would.
void CheckFocusAcrossDisable() {
  HWND prefix = HandleOf(*form->prefix);
  HWND delay = HandleOf(*form->delay);
  HWND crlf = HandleOf(*form->crlf);
  const struct {
    const char* name;
    bool enable_again;
    HWND moved_to;  // where something else puts the focus meanwhile
    HWND expected;
  } rows[] = {{"disabled and enabled again in one handler", true, nullptr, prefix},
              {"left disabled", false, nullptr, delay},
              {"enabled again after the focus was put elsewhere", true, crlf, crlf}};
  for (const auto& row : rows) {
    SetForegroundWindow(form_window);
    SetFocus(prefix);
    Check(GetFocus() == prefix, std::string(row.name) + ": the prefix field has the focus");
    form->prefix->SetEnabled(false);
    form->postfix->SetEnabled(false);
    if (row.moved_to != nullptr) SetFocus(row.moved_to);
    if (row.enable_again) {
      form->prefix->SetEnabled(true);
      form->postfix->SetEnabled(true);
    }
    // What the loop does once the handler has returned.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    PumpUntil([&] { return std::chrono::steady_clock::now() > settled; });
    wchar_t focused[64] = {};
    GetWindowTextW(GetFocus(), focused, 64);
    Check(GetFocus() == row.expected,
          std::string(row.name) + ": the focus is on [" + lcl::win32::WideToUtf8(focused) + "]");
    form->prefix->SetEnabled(true);
    form->postfix->SetEnabled(true);
  }
}

void CheckTimer() {
  int ticks = 0;
  form->tick_timer->OnTimer = [&](TObject*) {
    if (++ticks == 3) form->tick_timer->SetEnabled(false);
  };
  form->tick_timer->SetEnabled(true);
  Check(PumpUntil([&] { return ticks >= 3; }), "timer ticks repeatedly");
  // Stopped: the ticks that could come in the next moments do not.
  const int stopped_at = ticks;
  PumpUntil([start = std::chrono::steady_clock::now()] {
    return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(150);
  });
  Check(ticks == stopped_at, "no tick after disabling");
  form->tick_timer->OnTimer = nullptr;
}

// Hand-offs from another thread are served by the loop, and also while a
// modal message box runs its own loop.
void CheckHandOffs() {
  std::atomic<int> served{0};
  std::thread plain([&] { Application->Synchronize([&] { ++served; }); });
  Check(PumpUntil([&] { return served == 1; }), "hand-off served by the message loop");
  plain.join();

  std::atomic<bool> box_pressed{false};
  std::thread during_box([&] {
    Application->Synchronize([&] { ++served; });
    // The box is up (its loop served us); press its OK button.
    HWND box = nullptr;
    for (int i = 0; i < 1000 && box == nullptr; ++i) {
      box = FindWindowW(L"#32770", L"widgetset_check");
      if (box == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (box != nullptr) PostMessageW(box, WM_COMMAND, IDOK, 0);
    box_pressed = box != nullptr;
  });
  // The main thread dispatches nothing between here and the box, so only
  // the box's own loop can serve the hand-off.
  Application->MessageBox("Проверка");
  during_box.join();
  Check(served == 2 && box_pressed, "hand-off served while a message box is shown");
}

void CheckClose() {
  bool refuse = true;
  form->OnClose = [&](TObject*, TCloseAction& action) {
    if (refuse) action = TCloseAction::caNone;
  };
  SendMessageW(form_window, WM_CLOSE, 0, 0);
  Check(IsWindow(form_window) && IsWindowVisible(form_window), "caNone keeps the window open");
  refuse = false;
  PostMessageW(form_window, WM_CLOSE, 0, 0);
}

// Refuses every window made while it is set, as a hook of another program
// may, and sets no error of its own.
LRESULT CALLBACK RefuseCreation(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND) return 1;
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

std::string SystemText(DWORD code) {
  wchar_t text[512] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, 512, nullptr);
  std::string utf8 = lcl::win32::WideToUtf8(std::wstring_view(text, length));
  while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r')) utf8.pop_back();
  return utf8;
}

// A refused window is reported with its class, and not with whatever error
// an earlier call left behind.
void CheckRefusedWindow() {
  HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseCreation, nullptr, GetCurrentThreadId());
  Check(hook != nullptr, "window-creation hook set");
  if (hook == nullptr) return;
  std::string reported;
  SetLastError(ERROR_INVALID_PARAMETER);
  try {
    lcl::win32::CreateWindowChecked(0, L"BUTTON", L"", WS_CHILD, 0, 0, 10, 10, form_window, 99);
  } catch (const std::exception& error) {
    reported = error.what();
  }
  UnhookWindowsHookEx(hook);
  Check(reported.rfind("CreateWindowEx BUTTON: ", 0) == 0,
        "refused window reported with its class: \"" + reported + "\"");
  Check(reported.find(SystemText(ERROR_INVALID_PARAMETER)) == std::string::npos,
        "refused window reported without the earlier error: \"" + reported + "\"");
}

// A window whose painting throws half-way, as a faulty paint handler would.
class ThrowingPaint final : public lcl::win32::MessageTarget {
 public:
  bool HandleMessage(UINT message, WPARAM, LPARAM, LRESULT&) override {
    if (message != WM_PAINT) return false;
    lcl::win32::PaintScope paint(hwnd);
    ++paints;
    throw Exception("Рисование не удалось");
  }
  HWND hwnd = nullptr;
  int paints = 0;
};

// Presses OK on every box captioned with the title that comes up, keeping
// what the first one said.
class BoxPresser {
 public:
  BoxPresser() : thread_([this] { Press(); }) {}
  ~BoxPresser() {
    stop_ = true;
    thread_.join();
  }
  BoxPresser(const BoxPresser&) = delete;
  BoxPresser& operator=(const BoxPresser&) = delete;

  int Boxes() const { return boxes_; }
  bool Showing() const { return showing_; }
  // Read once Boxes() is above zero.
  const std::string& FirstText() const { return first_text_; }

 private:
  void Press() {
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
    while (!stop_) {
      HWND box = FindWindowW(L"#32770", L"widgetset_check");
      // Shown once its text is in place.
      if (box == nullptr || !IsWindowVisible(box)) {
        pause();
        continue;
      }
      showing_ = true;
      if (boxes_ == 0) {
        first_text_ = lcl::win32::WideToUtf8(WindowText(GetDlgItem(box, 0xFFFF)));
      }
      ++boxes_;
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      while (IsWindow(box) && !stop_) pause();
      showing_ = false;
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<bool> showing_{false};
  std::atomic<int> boxes_{0};
  std::string first_text_;
  std::thread thread_;
};

// A paint that throws, dispatched by the message loop with no handler of the
// application's around it: the default exception handling shows its error
// box, once, and OK goes on; the program does not end (32-bit code cannot
// unwind through user32). `then` runs once the box is gone, or after 20 s
// without one.
class FailedPaintCheck {
 public:
  void Start(std::function<void()> then) {
    then_ = std::move(then);
    presser_.emplace();
    target_.hwnd = lcl::win32::CreateWindowChecked(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                                   40, 20, form_window, 98);
    window_.emplace(target_.hwnd, &target_);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    poll_ = &TComponent::Create<TTimer>(*form);
    poll_->SetInterval(20);
    poll_->OnTimer = [this](TObject*) { Poll(); };
  }

 private:
  void Poll() {
    const bool over = target_.paints > 0 && presser_->Boxes() > 0 && !presser_->Showing();
    if (!over && std::chrono::steady_clock::now() < deadline_) return;
    poll_->SetEnabled(false);
    window_.reset();
    const int boxes = presser_->Boxes();
    const std::string text = boxes > 0 ? presser_->FirstText() : "";
    presser_.reset();
    Check(target_.paints > 0, "the throwing window was painted");
    Check(boxes == 1, "one error box for the failed paint, got " + std::to_string(boxes));
    Check(text.rfind("Рисование не удалось.\n\n", 0) == 0,
          "the error box names the failure: \"" + text + "\"");
    then_();
  }

  ThrowingPaint target_;
  std::optional<lcl::win32::OwnedWindow> window_;
  std::optional<BoxPresser> presser_;
  TTimer* poll_ = nullptr;
  std::chrono::steady_clock::time_point deadline_;
  std::function<void()> then_;
};

}  // namespace

int main() {
  TApplication application(lcl::CreateWidgetset());
  application.Initialize();
  application.CreateForm(form);
  form_window = FindWindowW(L"ComwedgeForm", L"Проверка виджетов");
  Check(form_window != nullptr, "form window found by its caption");
  if (form_window == nullptr) return 1;

  // The checks run from the loop, once the window is shown.
  FailedPaintCheck failed_paint;
  TTimer& start = TComponent::Create<TTimer>(*form);
  start.SetInterval(1);
  start.OnTimer = [&](TObject*) {
    start.SetEnabled(false);
    CheckFrame();
    CheckTabOrder();
    CheckTexts();
    CheckComboBox();
    CheckClicks();
    CheckCreditPainting();
    CheckLabelsFitTheirText();
    CheckFocusAcrossDisable();
    CheckTimer();
    CheckHandOffs();
    CheckRefusedWindow();
    // From the loop, once this handler has returned.
    failed_paint.Start(CheckClose);
  };
  start.SetEnabled(true);
  application.Run();
  Check(!IsWindow(form_window), "closing destroys the window and ends the loop");
  std::printf("%s\n", failures == 0 ? "all widgetset checks passed" : "widgetset checks failed");
  return failures == 0 ? 0 : 1;
}
