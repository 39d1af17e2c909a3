/*
 * Drives a native combo box whose items and selection live in the window, not in the peer. The
 * constructor creates the window, sets the item heights, then fills the list and selects. The flag
 * picks_only_, fixed at construction, decides whether SetText takes the common path or looks the
 * text up among the items.
 */
#include "lcl/win32/combo_peer.h"

#include <algorithm>

#include "lcl/win32/unicode.h"

namespace lcl::win32 {

namespace {

constexpr int kVisibleItems = 8;

DWORD StyleOf(const TComboBox& box) {
  const DWORD kind = box.Style == TComboBoxStyle::csDropDownList ? CBS_DROPDOWNLIST
                                                                 : CBS_DROPDOWN | CBS_AUTOHSCROLL;
  return kind | WS_VSCROLL | WS_TABSTOP;
}

// The window of a combo box spans its dropped-down list as well.
int WindowHeight(const TComboBox& box) {
  // An item height under 16 counts as 16: Bounds.height 24 and ItemHeight 0 give 24 + 8 * 16 + 2 =
  // 154.
  return box.Bounds.height + kVisibleItems * std::max(box.ItemHeight, 16) + 2;
}

}  // namespace

ComboBoxPeer::ComboBoxPeer(TComboBox& box, const PeerContext& context)
    : WindowPeer(box,
                 CreateChildWindow(box, context, 0, L"COMBOBOX", StyleOf(box), WindowHeight(box)),
                 context),
      picks_only_(box.Style == TComboBoxStyle::csDropDownList) {
  // After the font, which resets the heights: -1 is the selection field, 0
  // the items of the list.
  if (box.ItemHeight > 0) {
    SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), box.ItemHeight);
    SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, box.ItemHeight);
  }
  // Items go first, since an index can only select an entry already in the list.
  SetItems(box.Items.Items());
  SetItemIndex(box.ItemIndex());
}

void ComboBoxPeer::SetText(const std::string& text) {
  if (!picks_only_) {
    WindowPeer::SetText(text);
    return;
  }
  const std::wstring wide = Utf8ToWide(text);
  // The search covers the whole list and ignores case, so "open" finds "Open".
  const LRESULT found = text.empty()
                            ? CB_ERR
                            : SendMessageW(Handle(), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(wide.c_str()));
  SendMessageW(Handle(), CB_SETCURSEL, found == CB_ERR ? static_cast<WPARAM>(-1) : found, 0);
}

void ComboBoxPeer::SetItems(const std::vector<std::string>& items) {
  // This drops the selection as well, so a caller that wants one sets it afterwards.
  SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) {
    const std::wstring wide = Utf8ToWide(item);
    SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
}

int ComboBoxPeer::ItemIndex() const {
  const LRESULT index = SendMessageW(Handle(), CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

void ComboBoxPeer::SetItemIndex(int index) {
  SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

}  // namespace lcl::win32
