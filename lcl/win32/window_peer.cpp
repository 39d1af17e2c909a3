#include "lcl/win32/window_peer.h"

#include <climits>

#include "lcl/win32/form_peer.h"
#include "lcl/win32/unicode.h"

namespace lcl::win32 {

namespace {

// Siblings are ordered by TabOrder; those that take no focus come last.
int TabKey(const TControl& control) {
  return control.TabOrder >= 0 ? control.TabOrder : INT_MAX;
}

}  // namespace

WindowPeer::WindowPeer(TControl& control, HWND hwnd, const PeerContext& context)
    : control_(control), window_(hwnd, this) {
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(context.font), FALSE);
  PlaceInTabOrder();
}

void WindowPeer::PlaceInTabOrder() {
  HWND hwnd = Handle();
  if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) == 0) return;
  // New children start at the bottom of the z-order, which is the end of the
  // Tab sequence; move this one behind the last sibling that comes before it.
  const int key = TabKey(control_);
  HWND after = HWND_TOP;
  for (HWND sibling = GetWindow(GetParent(hwnd), GW_CHILD); sibling != nullptr;
       sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == hwnd) continue;
    const WindowPeer* peer = FromHandle(sibling);
    if (peer != nullptr && TabKey(peer->control_) <= key) after = sibling;
  }
  SetWindowPos(hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A handler that disables the focused control and enables it again (as a
// refill of a list does) must leave the focus where the user put it. So the
// form only notes the control at the disable, gives it the focus back if it
// is enabled again before the handler returns, and moves the focus on as Tab
// would only once the handler has returned with the control still disabled.
void WindowPeer::SetEnabled(bool enabled) {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return;
  const bool had_focus = GetFocus() == hwnd;
  EnableWindow(hwnd, enabled ? TRUE : FALSE);
  if (HWND root = GetAncestor(hwnd, GA_ROOT); root != hwnd) {
    if (auto* form = dynamic_cast<FormPeer*>(FromHandle(root))) {
      if (!enabled && had_focus) form->FocusLeft(hwnd);
      if (enabled) form->FocusBack(hwnd);
    }
  }
}

void WindowPeer::SetText(const std::string& text) {
  if (Handle() != nullptr) SetWindowTextW(Handle(), Utf8ToWide(text).c_str());
}

std::string WindowPeer::Text() const {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return {};
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  const int length = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return WideToUtf8(text);
}

WindowPeer* WindowPeer::FromHandle(HWND hwnd) {
  return dynamic_cast<WindowPeer*>(OwnedWindow::TargetOf(hwnd));
}

bool WindowPeer::RouteCommand(WPARAM wparam, LPARAM lparam) {
  WindowPeer* child = FromHandle(reinterpret_cast<HWND>(lparam));
  if (child == nullptr) return false;
  child->Notify(HIWORD(wparam));
  return true;
}

HWND CreateChildWindow(const TControl& control, const PeerContext& context, DWORD ex_style,
                       const wchar_t* class_name, DWORD style, int height) {
  style |= WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  if (!control.Enabled()) style |= WS_DISABLED;
  const TRect& bounds = control.Bounds;
  return CreateWindowChecked(ex_style, class_name, Utf8ToWide(control.Text()).c_str(), style,
                             bounds.left, bounds.top, bounds.width, height, context.parent,
                             context.id);
}

}  // namespace lcl::win32
