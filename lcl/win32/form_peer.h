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

 protected:
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  void RememberFocus();
  void RestoreFocus();

  TForm& form_;
  HWND last_focus_ = nullptr;
};

}  // namespace lcl::win32
