#include "lcl/gtk/widgetset.h"

#include "lcl/application.h"
#include "lcl/gtk/executable_path.h"
#include "lcl/gtk/icon.h"
#include "lcl/gtk/message_box.h"
#include "lcl/gtk/modifier_notices.h"
#include "lcl/gtk/peers.h"
#include "lcl/gtk/timer.h"
#include "lcl/sysutils.h"

namespace lcl::gtk {
namespace {

std::unique_ptr<WidgetPeer> MakePeer(TControl& control) {
  switch (control.Kind()) {
    case ControlKind::kForm:
      return std::make_unique<FormPeer>(static_cast<TForm&>(control));
    case ControlKind::kPanel:
      return std::make_unique<PanelPeer>(static_cast<TPanel&>(control));
    case ControlKind::kLabel:
      return std::make_unique<LabelPeer>(static_cast<TLabel&>(control));
    case ControlKind::kComboBox:
      return std::make_unique<ComboBoxPeer>(static_cast<TComboBox&>(control));
    case ControlKind::kEdit:
      return std::make_unique<EditPeer>(static_cast<TEdit&>(control));
    case ControlKind::kButton:
      return std::make_unique<ButtonPeer>(static_cast<TButton&>(control));
    case ControlKind::kCheckBox:
      return std::make_unique<CheckBoxPeer>(static_cast<TCheckBox&>(control));
  }
  throw Exception("Control " + control.Name + " is of an unknown kind");
}

// What the user can change starts as the portable side holds it.
void CopyState(TControl& control, WidgetPeer& peer) {
  peer.SetText(control.Text());
  peer.SetEnabled(control.Enabled());
  if (auto* box = dynamic_cast<TCheckBox*>(&control)) peer.SetChecked(box->Checked());
  if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
    peer.SetItems(combo->Items.Items());
    peer.SetItemIndex(combo->ItemIndex());
  }
}

GtkWindow* MainWindow() {
  TForm* form = Application != nullptr ? Application->MainForm() : nullptr;
  auto* peer = form != nullptr ? dynamic_cast<FormPeer*>(form->Peer()) : nullptr;
  return peer != nullptr ? peer->Window() : nullptr;
}

gboolean ServeHandOffs(gpointer /*unused*/) {
  if (Application != nullptr) Application->CheckSynchronize();
  return G_SOURCE_REMOVE;
}

}  // namespace

void GtkWidgetset::Initialize() {
  // The program reads no command line, so GTK gets none either. The
  // program's name names its windows to the desktop (WM_CLASS).
  if (g_get_prgname() == nullptr) {
    const std::string path = ExecutablePath();
    g_set_prgname(path.substr(path.find_last_of('/') + 1).c_str());
  }
  if (!gtk_init_check(nullptr, nullptr)) throw Exception("Cannot open display");
  NarrowModifierNotices(gdk_display_get_default());
  icon_ = LoadApplicationIcon();
  gtk_window_set_default_icon(icon_.get());
}

std::string GtkWidgetset::ExecutablePath() {
  return gtk::ExecutablePath();
}

std::unique_ptr<ControlPeer> GtkWidgetset::CreatePeer(TControl& control) {
  std::unique_ptr<WidgetPeer> peer = MakePeer(control);
  CopyState(control, *peer);
  if (control.Parent != nullptr) {
    GtkWidget* widget = peer->Widget();
    gtk_widget_set_size_request(widget, control.Bounds.width, control.Bounds.height);
    PeerOf(*control.Parent).PutChild(widget, control.Bounds);
    gtk_widget_show(widget);
  }
  return peer;
}

std::unique_ptr<TimerPeer> GtkWidgetset::CreateTimer(std::function<void()> on_tick) {
  return CreateGlibTimer(std::move(on_tick));
}

void GtkWidgetset::Run(TForm& main_form) {
  dynamic_cast<FormPeer&>(PeerOf(main_form)).Show();
  if (!terminate_requested_) gtk_main();
  terminate_requested_ = false;
}

void GtkWidgetset::Terminate() {
  if (gtk_main_level() > 0) {
    gtk_main_quit();
  } else {
    terminate_requested_ = true;
  }
}

void GtkWidgetset::WakeMainThread() {
  // An idle source may be added from any thread and wakes the main loop,
  // nested ones included. Just below the window system's events and the
  // timers, and above redraws: a click or a close request that came in
  // while a hand-off ran is handled before the next one, even when a flood
  // keeps the watcher handing off back to back; redraws cannot hold a
  // waiting thread back, and the user's input only while it lasts.
  g_idle_add_full(G_PRIORITY_DEFAULT + 1, &ServeHandOffs, nullptr, nullptr);
}

MessageResult GtkWidgetset::MessageBox(const std::string& text, const std::string& caption,
                                       MessageKind kind, MessageButtons buttons) {
  return RunMessageBox(MainWindow(), text, caption, kind, buttons);
}

void GtkWidgetset::OpenUrl(TForm& /*owner*/, const std::string& url) {
  // Straight to the desktop's opener, no shell in between; nothing is
  // reported back. GLib closes the program's other descriptors (an open
  // serial port) in the child.
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url.c_str()), nullptr};
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                     &error)) {
    g_error_free(error);
  }
}

}  // namespace lcl::gtk

std::unique_ptr<lcl::Widgetset> lcl::CreateWidgetset() {
  return std::make_unique<gtk::GtkWidgetset>();
}
