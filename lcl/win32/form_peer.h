// Form: a top-level window whose client area has the form's size. The user's
// close request goes to the form, which decides whether the window closes.
#pragma once

#include "lcl/forms.h"
#include "lcl/win32/window_peer.h"

namespace lcl::win32 {

class FormPeer : public WindowPeer {
 public:
  FormPeer(TForm& form, const PeerContext& context);

  void Show();

  // `control` had the focus and has been disabled: unless it is enabled
  // again before the current handler returns, the focus moves on from it
  // as Tab would.
  void FocusLeft(HWND control);
  // `control` has been enabled: if it is the one that lost the focus by
  // its disable and the focus has gone nowhere else since, it gets it back.
  void FocusBack(HWND control);

 protected:
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  void RememberFocus();
  void RestoreFocus();
  void MoveFocusOn();

  TForm& form_;
  HWND last_focus_ = nullptr;
  HWND focus_left_ = nullptr;  // disabled with the focus; see FocusLeft
};

}  // namespace lcl::win32
