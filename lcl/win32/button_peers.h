// Push buttons, check boxes and edit fields: standard controls that need
// little beyond the common part.
#pragma once

#include "lcl/win32/window_peer.h"

namespace lcl::win32 {

class ButtonPeer : public WindowPeer {
 public:
  ButtonPeer(TButton& button, const PeerContext& context);

 protected:
  void Notify(WORD code) override;
};

class CheckBoxPeer : public WindowPeer {
 public:
  CheckBoxPeer(TCheckBox& box, const PeerContext& context);
  bool Checked() const override;
  void SetChecked(bool checked) override;

 protected:
  void Notify(WORD code) override;
};

// Single-line edit field; its text is read back as UTF-8.
class EditPeer : public WindowPeer {
 public:
  EditPeer(TEdit& edit, const PeerContext& context);
};

}  // namespace lcl::win32
