// Panel: a plain child window that holds other controls. Its children's
// notifications go to their own peers; Tab navigation descends into it.
#pragma once

#include "lcl/win32/window_peer.h"

namespace lcl::win32 {

class PanelPeer : public WindowPeer {
 public:
  PanelPeer(TPanel& panel, const PeerContext& context);

 protected:
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  bool raised_;
};

}  // namespace lcl::win32
