// The GTK side of each control. Every control is one widget placed at its
// bounds inside its parent's container (the form's client area or a panel).
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "lcl/controls.h"
#include "lcl/forms.h"
#include "lcl/gtk/gobject_ptr.h"
#include "lcl/widgetset.h"

namespace lcl::gtk {

class WidgetPeer : public ControlPeer {
 public:
  // Takes ownership of `widget`, a new widget.
  WidgetPeer(TControl& control, GtkWidget* widget);
  ~WidgetPeer() override;

  GtkWidget* Widget() const { return widget_.get(); }
  TControl& Control() const { return control_; }

  void SetEnabled(bool enabled) override;
  // Keeps the bytes as given, so that they read back unchanged, and shows
  // them through ShowText.
  void SetText(const std::string& text) override;
  std::string Text() const override { return text_; }

  // Containers (forms and panels): where their children's widgets go.
  virtual GtkContainer* ChildContainer() const { return nullptr; }
  virtual void PutChild(GtkWidget* child, const TRect& bounds);

 protected:
  virtual void ShowText(const std::string& /*utf8*/) {}
  // Connects a handler whose data is this peer; it is disconnected again
  // when the peer goes.
  void Connect(GtkWidget* widget, const char* signal, GCallback handler, bool after = false);

 private:
  TControl& control_;
  OwnedWidget widget_;
  std::vector<GtkWidget*> connected_;  // widgets with handlers bound to this
  std::string text_;
};

// The window, with a fixed-size client area that children are placed in.
class FormPeer : public WidgetPeer {
 public:
  explicit FormPeer(TForm& form);
  GtkWindow* Window() const { return GTK_WINDOW(Widget()); }
  // Sets up Tab navigation over the finished form and shows the window.
  void Show();

  GtkContainer* ChildContainer() const override { return GTK_CONTAINER(client_); }
  void PutChild(GtkWidget* child, const TRect& bounds) override;

 private:
  void ShowText(const std::string& utf8) override;
  static gboolean OnDeleteEvent(GtkWidget* window, GdkEvent* event, gpointer self);
  static gboolean OnDestroyEvent(GtkWidget* window, GdkEvent* event, gpointer self);
  // Moves the window to where the whole of its client area lies inside
  // the work area; see FitInWorkArea.
  void PlaceOnScreen();

  TForm& form_;
  GtkWidget* client_;  // a GtkLayout, owned by the window
};

class PanelPeer : public WidgetPeer {
 public:
  explicit PanelPeer(TPanel& panel);
  GtkContainer* ChildContainer() const override { return GTK_CONTAINER(Widget()); }
  void PutChild(GtkWidget* child, const TRect& bounds) override;
};

// A label inside an event box, which gives it clicks, a cursor and a
// painted background.
class LabelPeer : public WidgetPeer {
 public:
  explicit LabelPeer(TLabel& label);
  GtkLabel* Label() const { return GTK_LABEL(label_); }

 private:
  void ShowText(const std::string& utf8) override;
  static gboolean OnButtonPress(GtkWidget* box, GdkEventButton* event, gpointer self);
  static gboolean OnButtonRelease(GtkWidget* box, GdkEventButton* event, gpointer self);
  static void OnRealize(GtkWidget* box, gpointer self);

  GtkWidget* label_;  // owned by the event box
  GObjectPtr<GdkCursor> cursor_;
  bool pressed_ = false;
};

class ButtonPeer : public WidgetPeer {
 public:
  explicit ButtonPeer(TButton& button);

 private:
  void ShowText(const std::string& utf8) override;
  static void OnClicked(GtkButton* button, gpointer self);
};

class EditPeer : public WidgetPeer {
 public:
  explicit EditPeer(TEdit& edit);
  std::string Text() const override;

 private:
  void ShowText(const std::string& utf8) override;
};

class CheckBoxPeer : public WidgetPeer {
 public:
  explicit CheckBoxPeer(TCheckBox& box);
  bool Checked() const override;
  void SetChecked(bool checked) override;

 private:
  void ShowText(const std::string& utf8) override;
};

// csDropDownList: a plain drop-down list; csDropDown: with an entry.
class ComboBoxPeer : public WidgetPeer {
 public:
  explicit ComboBoxPeer(TComboBox& box);
  std::string Text() const override;
  void SetItems(const std::vector<std::string>& items) override;
  int ItemIndex() const override;
  void SetItemIndex(int index) override;

 private:
  void ShowText(const std::string& utf8) override;
  GtkComboBox* Box() const { return GTK_COMBO_BOX(Widget()); }
  std::vector<std::string> items_;  // as given, to match a text against
};

// The GTK peer of a control that has one; throws otherwise.
WidgetPeer& PeerOf(const TControl& control);

}  // namespace lcl::gtk
