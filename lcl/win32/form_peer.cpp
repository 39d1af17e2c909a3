#include "lcl/win32/form_peer.h"

#include "lcl/placement.h"
#include "lcl/win32/unicode.h"
#include "lcl/win32/window_classes.h"

namespace lcl::win32 {

namespace {

constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
// Posted by FocusLeft, so that it arrives once the current handler returns.
constexpr UINT kMoveFocusOn = WM_APP + 1;

DWORD StyleOf(const TForm& form) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (form.BorderStyle == TFormBorderStyle::bsSizeable) style |= WS_THICKFRAME;
  if (form.BorderIcons.system_menu) {
    style |= WS_SYSMENU;
    if (form.BorderIcons.minimize) style |= WS_MINIMIZEBOX;
    if (form.BorderIcons.maximize && form.BorderStyle == TFormBorderStyle::bsSizeable) {
      style |= WS_MAXIMIZEBOX;
    }
  }
  return style;
}

// The work area of the monitor that holds most of `window` (the nearest
// one when it is on none).
TRect WorkAreaFor(const TRect& window) {
  const RECT rect{window.left, window.top, window.left + window.width, window.top + window.height};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor)) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
  }
  const RECT& work = monitor.rcWork;
  return TRect{work.left, work.top, work.right - work.left, work.bottom - work.top};
}

HWND CreateFormWindow(const TForm& form) {
  const DWORD style = StyleOf(form);
  const TRect& bounds = form.Bounds;
  // Bounds give the client area; the window is that plus its frame, and
  // its left and top are those of the frame.
  RECT frame{0, 0, bounds.width, bounds.height};
  AdjustWindowRectEx(&frame, style, FALSE, kExStyle);
  const TRect designed{bounds.left, bounds.top, frame.right - frame.left, frame.bottom - frame.top};
  const TRect placed = FitInWorkArea(designed, WorkAreaFor(designed));
  return CreateWindowChecked(kExStyle, kFormClass, Utf8ToWide(form.Text()).c_str(), style,
                             placed.left, placed.top, placed.width, placed.height, nullptr, 0);
}

}  // namespace

FormPeer::FormPeer(TForm& form, const PeerContext& context)
    : WindowPeer(form, CreateFormWindow(form), context), form_(form) {
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(context.icon));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(context.small_icon));
}

void FormPeer::Show() {
  if (Handle() == nullptr) return;
  ShowWindow(Handle(), SW_SHOWNORMAL);
  UpdateWindow(Handle());
}

void FormPeer::RememberFocus() {
  HWND focus = GetFocus();
  if (focus != nullptr && IsChild(Handle(), focus)) last_focus_ = focus;
}

void FormPeer::RestoreFocus() {
  HWND target = last_focus_;
  if (target == nullptr || !IsChild(Handle(), target) || !IsWindowEnabled(target) ||
      !IsWindowVisible(target)) {
    target = GetNextDlgTabItem(Handle(), nullptr, FALSE);
  }
  SetFocus(target != nullptr ? target : Handle());
}

void FormPeer::FocusLeft(HWND control) {
  const bool already_posted = focus_left_ != nullptr;
  focus_left_ = control;
  if (!already_posted) PostMessageW(Handle(), kMoveFocusOn, 0, 0);
}

void FormPeer::FocusBack(HWND control) {
  if (control != focus_left_) return;
  focus_left_ = nullptr;
  HWND focus = GetFocus();
  if (focus == nullptr || focus == Handle() || focus == control) SetFocus(control);
}

// A disabled control that kept the focus would swallow the keyboard.
void FormPeer::MoveFocusOn() {
  HWND left = focus_left_;
  focus_left_ = nullptr;
  if (left == nullptr || !IsWindow(left) || IsWindowEnabled(left)) return;
  HWND focus = GetFocus();
  if (focus != nullptr && focus != Handle() && focus != left) return;  // put elsewhere since
  HWND next = GetNextDlgTabItem(Handle(), left, FALSE);
  SetFocus(next != nullptr && next != left ? next : Handle());
}

bool FormPeer::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_CLOSE:
      if (form_.UserClose()) DestroyWindow(Handle());
      return true;
    case WM_COMMAND:
      return RouteCommand(wparam, lparam);
    case kMoveFocusOn:
      MoveFocusOn();
      return true;
    case WM_ACTIVATE:
      // As a dialog does: the focus returns to the control that had it.
      if (LOWORD(wparam) == WA_INACTIVE) {
        RememberFocus();
      } else if (HIWORD(wparam) == 0) {
        RestoreFocus();
      }
      return true;
    default:
      return false;
  }
}

}  // namespace lcl::win32
