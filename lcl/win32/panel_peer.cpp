/*
 * Gives a panel its child window and handles two messages for it: WM_COMMAND goes on to the child
 * peer it came from, and WM_PAINT draws the raised edge. Everything else is left to the default
 * procedure.
 */
#include "lcl/win32/panel_peer.h"

#include "lcl/win32/gdi_object.h"
#include "lcl/win32/window_classes.h"

namespace lcl::win32 {

PanelPeer::PanelPeer(TPanel& panel, const PeerContext& context)
    : WindowPeer(panel, CreateChildWindow(panel, context, WS_EX_CONTROLPARENT, kPanelClass, 0),
                 context),
      raised_(panel.BevelOuter == TBevelCut::bvRaised) {}

bool PanelPeer::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      result = 0;
      return RouteCommand(wparam, lparam);
    case WM_PAINT: {
      // A flat panel is left to DefWindowProc, which validates the window; the class brush fills
      // it.
      if (!raised_) return false;
      PaintScope paint(Handle());
      RECT area;
      GetClientRect(Handle(), &area);
      DrawEdge(paint.dc(), &area, BDR_RAISEDOUTER, BF_RECT);
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace lcl::win32
