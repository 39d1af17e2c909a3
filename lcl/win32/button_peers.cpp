/*
 * Builds three controls from standard window classes and passes clicks on the button and the check
 * box to the portable control's Click.
 */
#include "lcl/win32/button_peers.h"

namespace lcl::win32 {

ButtonPeer::ButtonPeer(TButton& button, const PeerContext& context)
    : WindowPeer(button,
                 CreateChildWindow(button, context, 0, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP),
                 context) {}

void ButtonPeer::Notify(WORD code) {
  if (code == BN_CLICKED) Control().Click();
}

CheckBoxPeer::CheckBoxPeer(TCheckBox& box, const PeerContext& context)
    : WindowPeer(box, CreateChildWindow(box, context, 0, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP),
                 context) {
  // The creation styles carry no check state, so it is set once the window exists.
  SetChecked(box.Checked());
}

bool CheckBoxPeer::Checked() const {
  return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBoxPeer::SetChecked(bool checked) {
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBoxPeer::Notify(WORD code) {
  // BS_AUTOCHECKBOX flips the mark before it notifies, so Checked() already gives the new state
  // here.
  if (code == BN_CLICKED) Control().Click();
}

EditPeer::EditPeer(TEdit& edit, const PeerContext& context)
    : WindowPeer(edit,
                 CreateChildWindow(edit, context, WS_EX_CLIENTEDGE, L"EDIT",
                                   ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP),
                 context) {}

}  // namespace lcl::win32
