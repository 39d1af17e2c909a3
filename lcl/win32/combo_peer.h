// Combo box: the list of items is replaced as a whole; the selection is read
// back from the control.
#pragma once

#include <string>
#include <vector>

#include "lcl/win32/window_peer.h"

namespace lcl::win32 {

class ComboBoxPeer : public WindowPeer {
 public:
  ComboBoxPeer(TComboBox& box, const PeerContext& context);

  // A list that only picks shows the item with this text, or none.
  void SetText(const std::string& text) override;
  void SetItems(const std::vector<std::string>& items) override;
  int ItemIndex() const override;
  void SetItemIndex(int index) override;

 private:
  bool picks_only_;
};

}  // namespace lcl::win32
