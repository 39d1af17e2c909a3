// The common part of every native control: one owned window that mirrors a
// TControl.
#pragma once

#include "lcl/win32/windows_api.h"

#include <string>

#include "lcl/controls.h"
#include "lcl/widgetset.h"
#include "lcl/win32/owned_window.h"

namespace lcl::win32 {

// What a peer needs from the widgetset when it is made.
struct PeerContext {
  HWND parent = nullptr;  // the parent's window; null for forms
  UINT_PTR id = 0;        // child window id, unique within the process
  HFONT font = nullptr;   // the user-interface font
  HICON icon = nullptr;   // the application icon, large
  HICON small_icon = nullptr;
};

class WindowPeer : public ControlPeer, public MessageTarget {
 public:
  // Takes `hwnd`, gives it the font, and puts it among its siblings in the
  // order of TabOrder, which is the order Tab moves the focus in.
  WindowPeer(TControl& control, HWND hwnd, const PeerContext& context);

  void SetEnabled(bool enabled) override;
  void SetText(const std::string& text) override;
  std::string Text() const override;

  HWND Handle() const { return window_.Handle(); }
  TControl& Control() const { return control_; }

  // The peer behind a window of ours, or null.
  static WindowPeer* FromHandle(HWND hwnd);
  // A container's WM_COMMAND: hands a child's notification to the child's
  // peer. Returns whether it was one of ours.
  static bool RouteCommand(WPARAM wparam, LPARAM lparam);

 protected:
  // A notification code that the window sent its parent about itself.
  virtual void Notify(WORD /*code*/) {}
  bool HandleMessage(UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/,
                     LRESULT& /*result*/) override {
    return false;
  }

 private:
  void PlaceInTabOrder();

  TControl& control_;
  OwnedWindow window_;
};

// Creates a child window at the control's Bounds inside `context.parent`,
// disabled if the control is, with the control's text.
HWND CreateChildWindow(const TControl& control, const PeerContext& context, DWORD ex_style,
                       const wchar_t* class_name, DWORD style, int height);
inline HWND CreateChildWindow(const TControl& control, const PeerContext& context, DWORD ex_style,
                              const wchar_t* class_name, DWORD style) {
  return CreateChildWindow(control, context, ex_style, class_name, style, control.Bounds.height);
}

}  // namespace lcl::win32
