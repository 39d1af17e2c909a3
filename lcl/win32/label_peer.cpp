#include "lcl/win32/label_peer.h"

#include <algorithm>

#include "lcl/win32/colors.h"
#include "lcl/win32/gdi_object.h"
#include "lcl/win32/unicode.h"

namespace lcl::win32 {

namespace {

DWORD StyleOf(const TLabel& label) {
  // SS_NOTIFY makes the control take mouse clicks and report them.
  DWORD style = SS_NOTIFY;
  if (label.Alignment == TAlignment::taCenter) style |= SS_CENTER;
  if (label.Alignment == TAlignment::taRightJustify) style |= SS_RIGHT;
  return style;
}

UINT TextFormat(const TLabel& label) {
  UINT format = 0;
  if (label.Alignment == TAlignment::taCenter) format |= DT_CENTER;
  if (label.Alignment == TAlignment::taRightJustify) format |= DT_RIGHT;
  // Vertical placement works on one line only; at the top, line breaks in the
  // text still start new lines.
  if (label.Layout == TTextLayout::tlCenter) format |= DT_SINGLELINE | DT_VCENTER;
  if (label.Layout == TTextLayout::tlBottom) format |= DT_SINGLELINE | DT_BOTTOM;
  return format;
}

}  // namespace

LabelPeer::LabelPeer(TLabel& label, const PeerContext& context)
    : WindowPeer(label, CreateChildWindow(label, context, 0, L"STATIC", StyleOf(label)), context),
      label_(label) {
  FitToText();
}

void LabelPeer::SetText(const std::string& text) {
  WindowPeer::SetText(text);
  FitToText();
  InvalidateRect(Handle(), nullptr, TRUE);
}

// A label sizes itself to its text: it grows wider than designed when the
// text needs it (a status line's text is set at run time), from the edge it
// is docked to. It keeps its designed width as the least, so that a layout
// made for it stays as it was, and its designed height.
void LabelPeer::FitToText() {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return;
  const std::wstring text = Utf8ToWide(Text());
  RECT needed{0, 0, 0, 0};
  if (!text.empty()) {
    HDC dc = GetDC(hwnd);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    {
      Selection selected(dc, font);
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
                TextFormat(label_) | DT_CALCRECT);
    }
    ReleaseDC(hwnd, dc);
  }
  const TRect& designed = label_.Bounds;
  const int width = std::max<int>(designed.width, needed.right - needed.left);
  const int left =
      label_.Align == TAlign::alRight ? designed.left + designed.width - width : designed.left;
  SetWindowPos(hwnd, nullptr, left, designed.top, width, designed.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void LabelPeer::Notify(WORD code) {
  if (code == STN_CLICKED) Control().Click();
}

bool LabelPeer::HandleMessage(UINT message, WPARAM /*wparam*/, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_ERASEBKGND:
      result = 1;  // the whole control is filled when painted
      return true;
    case WM_PAINT:
      Paint();
      result = 0;
      return true;
    case WM_SETCURSOR:
      if (label_.Cursor != TCursor::crHandPoint || LOWORD(lparam) != HTCLIENT) return false;
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      result = TRUE;
      return true;
    default:
      return false;
  }
}

void LabelPeer::Paint() {
  HWND hwnd = Handle();
  PaintScope paint(hwnd);
  HDC dc = paint.dc();
  RECT area;
  GetClientRect(hwnd, &area);

  // A transparent label shows its parent's face, which is the button face
  // on every container of ours.
  const TColor back = label_.Transparent ? clBtnFace : label_.Color;
  const int back_index = SystemColorIndex(back, COLOR_BTNFACE);
  if (back_index >= 0) {
    FillRect(dc, &area, GetSysColorBrush(back_index));
  } else {
    GdiObject<HBRUSH> brush(CreateSolidBrush(ToColorRef(back, COLOR_BTNFACE)));
    FillRect(dc, &area, brush.get());
  }

  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  SetTextColor(dc,
               enabled ? ToColorRef(label_.FontColor, COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  Selection selected(dc, font);
  const std::wstring text = Utf8ToWide(Text());
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, TextFormat(label_));
}

}  // namespace lcl::win32
