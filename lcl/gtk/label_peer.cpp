/*
 * Shows a label as a GTK label inside an event box. The constructor turns the designed alignment,
 * colours and cursor into GTK settings once, while the text arrives later through ShowText. The
 * box receives the mouse events: a press sets pressed_, and the matching release clears it and may
 * call the control's Click.
 */
#include "lcl/gtk/peers.h"
#include "lcl/gtk/text.h"

namespace lcl::gtk {
namespace {

float XAlign(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taCenter:
      return 0.5f;
    case TAlignment::taRightJustify:
      return 1.0f;
    case TAlignment::taLeftJustify:
      break;
  }
  return 0.0f;
}

GtkJustification Justification(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taCenter:
      return GTK_JUSTIFY_CENTER;
    case TAlignment::taRightJustify:
      return GTK_JUSTIFY_RIGHT;
    case TAlignment::taLeftJustify:
      break;
  }
  return GTK_JUSTIFY_LEFT;
}

float YAlign(TTextLayout layout) {
  switch (layout) {
    case TTextLayout::tlCenter:
      return 0.5f;
    case TTextLayout::tlBottom:
      return 1.0f;
    case TTextLayout::tlTop:
      break;
  }
  return 0.0f;
}

}  // namespace

LabelPeer::LabelPeer(TLabel& label)
    : WidgetPeer(label, gtk_event_box_new()), label_(gtk_label_new(nullptr)) {
  GtkWidget* box = Widget();
  // Its own window, so that it can have a cursor and a background.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), TRUE);
  gtk_container_add(GTK_CONTAINER(box), label_);
  gtk_widget_show(label_);

  // This places the text block within the label; justify, set next, only lines up the rows of a
  // multi-line text against each other.
  gtk_label_set_xalign(Label(), XAlign(label.Alignment));
  gtk_label_set_justify(Label(), Justification(label.Alignment));
  gtk_label_set_yalign(Label(), YAlign(label.Layout));
  if (auto color = CssColor(label.FontColor)) StyleWidget(label_, "color: " + *color + ";");
  // Color has no effect while Transparent is set, which is the default.
  if (!label.Transparent) {
    if (auto color = CssColor(label.Color)) StyleWidget(box, "background-color: " + *color + ";");
  }

  if (label.Cursor == TCursor::crHandPoint) {
    cursor_.reset(gdk_cursor_new_for_display(gtk_widget_get_display(box), GDK_HAND2));
    // The box has no GdkWindow until it is realized, so the cursor can only be set from that
    // signal.
    Connect(box, "realize", G_CALLBACK(OnRealize), true);
  }
  gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  Connect(box, "button-press-event", G_CALLBACK(OnButtonPress));
  Connect(box, "button-release-event", G_CALLBACK(OnButtonRelease));
}

void LabelPeer::ShowText(const std::string& utf8) {
  gtk_label_set_text(Label(), utf8.c_str());
}

void LabelPeer::OnRealize(GtkWidget* box, gpointer self) {
  gdk_window_set_cursor(gtk_widget_get_window(box), static_cast<LabelPeer*>(self)->cursor_.get());
}

gboolean LabelPeer::OnButtonPress(GtkWidget* /*box*/, GdkEventButton* event, gpointer self) {
  // GDK reports a double click as an extra event of another type after the second ordinary press;
  // the type test skips it.
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    static_cast<LabelPeer*>(self)->pressed_ = true;
  }
  return FALSE;
}

// A click is a press and a release of the left button, the release still
// over the label.
gboolean LabelPeer::OnButtonRelease(GtkWidget* box, GdkEventButton* event, gpointer self) {
  auto* peer = static_cast<LabelPeer*>(self);
  if (event->button != GDK_BUTTON_PRIMARY || !peer->pressed_) return FALSE;
  // Cleared wherever the release lands, so a press dragged off the label cannot pair with a later
  // release.
  peer->pressed_ = false;
  const int width = gtk_widget_get_allocated_width(box);
  const int height = gtk_widget_get_allocated_height(box);
  // The release still comes here when the pointer has left the box, with coordinates outside it.
  // At width 80, x = 79.5 counts as a click, while 80 or -1 does not.
  if (event->x >= 0 && event->y >= 0 && event->x < width && event->y < height) {
    TControl& control = peer->Control();
    Guarded([&] { control.Click(); });
  }
  return FALSE;
}

}  // namespace lcl::gtk
