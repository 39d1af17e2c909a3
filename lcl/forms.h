// The form: a top-level window that owns its controls and timers.
#pragma once

#include <functional>

#include "lcl/controls.h"

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

enum class TFormBorderStyle { bsSizeable, bsSingle };

struct TBorderIcons {
  bool system_menu = true;
  bool minimize = true;
  bool maximize = true;
};

// Spacing the form keeps around and between its docked children.
struct TChildSizing {
  int left_right_spacing = 0;
  int top_bottom_spacing = 0;
  int vertical_spacing = 0;
};

class TForm : public TControl {
 public:
  explicit TForm(TComponent* owner) : TControl(owner, ControlKind::kForm) {}

  // Bounds of a form: left and top on the screen, width and height of the
  // client area.
  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  TBorderIcons BorderIcons;
  TChildSizing ChildSizing;

  TNotifyEvent OnCreate;
  TCloseEvent OnClose;

  // The controls on this form (every owned TControl), in creation order.
  std::vector<TControl*> Controls() const;

  // Creates the platform peers of the form and of every control on it.
  void CreateHandles(lcl::Widgetset& widgetset);
  // Runs OnCreate through the default exception handling.
  void DoCreate();
  // Called by the peer when the user asks to close the window. Returns
  // whether the window closed; a handler that throws keeps it open.
  bool UserClose();
  // Called by the peer when another program has destroyed the window. It
  // closes as UserClose does; a close it refuses ends the program all the
  // same if this is the main form, which is then gone for good.
  void WindowLost();
};
