// Label: a static control that paints itself, so that the text can sit at
// the bottom as well as in its colours, and that reports clicks.
#pragma once

#include <string>

#include "lcl/win32/window_peer.h"

namespace lcl::win32 {

class LabelPeer : public WindowPeer {
 public:
  LabelPeer(TLabel& label, const PeerContext& context);
  void SetText(const std::string& text) override;

 protected:
  void Notify(WORD code) override;
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  void Paint();
  void FitToText();

  const TLabel& label_;
};

}  // namespace lcl::win32
