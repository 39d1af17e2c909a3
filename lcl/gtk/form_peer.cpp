#include "lcl/gtk/lost_window_errors.h"
#include "lcl/gtk/peers.h"
#include "lcl/gtk/tab_order.h"
#include "lcl/gtk/text.h"
#include "lcl/placement.h"

namespace lcl::gtk {

FormPeer::FormPeer(TForm& form)
    : WidgetPeer(form, gtk_window_new(GTK_WINDOW_TOPLEVEL)), form_(form) {
  GtkWindow* window = Window();
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NORMAL);
  // A window that cannot be resized gets equal minimum and maximum sizes,
  // which is also what makes window managers drop the maximise button.
  const bool sizeable = form.BorderStyle == TFormBorderStyle::bsSizeable;
  gtk_window_set_resizable(window, sizeable);
  gtk_window_set_deletable(window, form.BorderIcons.system_menu);

  // The client area is a layout rather than a fixed container: its size is
  // its own, whatever a child would like, so the window keeps the designed
  // client size even where a theme draws some control larger.
  client_ = gtk_layout_new(nullptr, nullptr);
  if (sizeable) {
    gtk_window_set_default_size(window, form.Bounds.width, form.Bounds.height);
  } else {
    gtk_widget_set_size_request(client_, form.Bounds.width, form.Bounds.height);
  }
  gtk_container_add(GTK_CONTAINER(window), client_);
  gtk_widget_show(client_);
  // The frame is the window manager's, unknown before the window shows:
  // the client area stands for the whole window.
  PlaceOnScreen();

  Connect(Widget(), "delete-event", G_CALLBACK(OnDeleteEvent));
  Connect(Widget(), "destroy-event", G_CALLBACK(OnDestroyEvent));
  LetWindowVanish(Widget());
}

void FormPeer::PlaceOnScreen() {
  const TRect& designed = form_.Bounds;
  const int width = designed.width, height = designed.height;
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(
      gtk_widget_get_display(Widget()), designed.left + width / 2, designed.top + height / 2);
  GdkRectangle work{designed.left, designed.top, width, height};
  if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &work);
  const TRect placed = FitInWorkArea(designed, TRect{work.x, work.y, work.width, work.height});
  // The window's gravity is north-west: the position is that of the
  // frame's top left corner.
  gtk_window_move(Window(), placed.left, placed.top);
}

void FormPeer::Show() {
  ApplyTabOrder(form_);
  gtk_window_present(Window());
}

void FormPeer::PutChild(GtkWidget* child, const TRect& bounds) {
  gtk_layout_put(GTK_LAYOUT(client_), child, bounds.left, bounds.top);
}

void FormPeer::ShowText(const std::string& utf8) {
  gtk_window_set_title(Window(), utf8.c_str());
}

gboolean FormPeer::OnDeleteEvent(GtkWidget* window, GdkEvent* /*event*/, gpointer self) {
  // GTK is never left to destroy the window: it belongs to the peer. A close
  // the form accepts hides it; a refused one leaves it as it is.
  TForm& form = static_cast<FormPeer*>(self)->form_;
  Guarded([&] {
    if (form.UserClose()) gtk_widget_hide(window);
  });
  return TRUE;
}

gboolean FormPeer::OnDestroyEvent(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer self) {
  // Another X client destroyed the window (xdotool windowclose). GTK would
  // destroy the widget, which is the peer's, and the program would go on
  // without a window; instead the form closes as if asked.
  TForm& form = static_cast<FormPeer*>(self)->form_;
  Guarded([&] { form.WindowLost(); });
  return TRUE;
}

}  // namespace lcl::gtk
