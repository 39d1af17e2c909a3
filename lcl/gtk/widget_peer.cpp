#include <algorithm>

#include "lcl/gtk/peers.h"
#include "lcl/gtk/text.h"
#include "lcl/sysutils.h"

namespace lcl::gtk {

WidgetPeer::WidgetPeer(TControl& control, GtkWidget* widget) : control_(control), widget_(widget) {}

WidgetPeer::~WidgetPeer() {
  // The widgets may outlive this peer for a moment (GTK holds references of
  // its own), so no signal may reach it any more.
  for (GtkWidget* widget : connected_) g_signal_handlers_disconnect_by_data(widget, this);
}

namespace {
// Names the widget that lost its window's focus by being made insensitive.
constexpr char kFocusLeft[] = "comwedge-focus-left";
}  // namespace

// GTK drops the window's focus when the focused widget is made insensitive.
// A handler that disables the focused control and enables it again (as a
// refill of a list does) must leave the focus where the user put it, so the
// window notes the widget and gives it the focus back on the enable, unless
// the focus has gone elsewhere meanwhile.
void WidgetPeer::SetEnabled(bool enabled) {
  GtkWidget* widget = Widget();
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  GtkWindow* window = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GtkWidget* focus = window != nullptr ? gtk_window_get_focus(window) : nullptr;
  const bool had_focus =
      focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
  gtk_widget_set_sensitive(widget, enabled);
  if (window == nullptr) return;
  // Only compared, never followed: the widget may be gone by the next look.
  if (!enabled && had_focus) g_object_set_data(G_OBJECT(window), kFocusLeft, widget);
  if (!enabled || g_object_get_data(G_OBJECT(window), kFocusLeft) != widget) return;
  g_object_set_data(G_OBJECT(window), kFocusLeft, nullptr);
  if (gtk_window_get_focus(window) == nullptr) gtk_widget_grab_focus(widget);
}

void WidgetPeer::SetText(const std::string& text) {
  text_ = text;
  ShowText(ValidUtf8(text));
}

void WidgetPeer::PutChild(GtkWidget* /*child*/, const TRect& /*bounds*/) {
  throw Exception("Control " + control_.Name + " cannot hold other controls");
}

void WidgetPeer::Connect(GtkWidget* widget, const char* signal, GCallback handler, bool after) {
  g_signal_connect_data(widget, signal, handler, this, nullptr,
                        after ? G_CONNECT_AFTER : GConnectFlags{});
  if (std::find(connected_.begin(), connected_.end(), widget) == connected_.end()) {
    connected_.push_back(widget);
  }
}

WidgetPeer& PeerOf(const TControl& control) {
  auto* peer = dynamic_cast<WidgetPeer*>(control.Peer());
  if (peer == nullptr) throw Exception("Control " + control.Name + " has no GTK widget");
  return *peer;
}

}  // namespace lcl::gtk
