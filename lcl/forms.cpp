/*
 * Takes a form through peer creation, its OnCreate handler and closing, with both handlers run
 * through Application->Dispatch and an accepted close of the main form calling Terminate.
 */
#include "lcl/forms.h"

#include "lcl/application.h"

std::vector<TControl*> TForm::Controls() const {
  std::vector<TControl*> controls;
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* control = dynamic_cast<TControl*>(Components(i))) controls.push_back(control);
  }
  return controls;
}

void TForm::CreateHandles(lcl::Widgetset& widgetset) {
  CreatePeer(widgetset);
  for (TControl* control : Controls()) control->CreatePeer(widgetset);
}

void TForm::DoCreate() {
  if (OnCreate) Application->Dispatch([this] { OnCreate(this); });
}

bool TForm::UserClose() {
  TCloseAction action = TCloseAction::caFree;
  bool handled = true;
  if (OnClose) {
    // Dispatch keeps what the handler throws, so this flag is how a throw shows here: it stays
    // false and the close is refused.
    handled = false;
    Application->Dispatch([&] {
      OnClose(this, action);
      handled = true;
    });
  }
  if (!handled || action == TCloseAction::caNone) return false;
  if (Application->MainForm() == this) Application->Terminate();
  return true;
}

void TForm::WindowLost() {
  // An accepted close of the main form has already called Terminate inside UserClose.
  if (!UserClose() && Application->MainForm() == this) Application->Terminate();
}
