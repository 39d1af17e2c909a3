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

void WidgetPeer::SetEnabled(bool enabled) {
  gtk_widget_set_sensitive(Widget(), enabled);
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
