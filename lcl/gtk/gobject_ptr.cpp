#include "lcl/gtk/gobject_ptr.h"

namespace lcl::gtk {

OwnedWidget::OwnedWidget(GtkWidget* widget) : widget_(widget) {
  g_object_ref_sink(widget_);
}

OwnedWidget::~OwnedWidget() {
  // A window's destruction already destroyed its children and took them out;
  // destroying them a second time is left out rather than relied upon.
  if (gtk_widget_is_toplevel(widget_)) {
    gtk_widget_destroy(widget_);
  } else if (GtkWidget* parent = gtk_widget_get_parent(widget_)) {
    gtk_container_remove(GTK_CONTAINER(parent), widget_);
  }
  g_object_unref(widget_);
}

}  // namespace lcl::gtk
