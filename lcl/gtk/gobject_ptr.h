// Ownership of the GTK widgets this program makes.
#pragma once

#include <gtk/gtk.h>

#include "lcl/glib/glib_ptr.h"

namespace lcl::gtk {

using glib::GCharPtr;
using glib::GObjectPtr;

// A widget this program created and owns. It takes the floating reference
// (or an extra one for a toplevel, which GTK keeps itself), and on
// destruction takes the widget off the screen and out of its parent before
// dropping that reference.
class OwnedWidget {
 public:
  explicit OwnedWidget(GtkWidget* widget);
  ~OwnedWidget();
  OwnedWidget(const OwnedWidget&) = delete;
  OwnedWidget& operator=(const OwnedWidget&) = delete;

  GtkWidget* get() const { return widget_; }

 private:
  GtkWidget* widget_;
};

}  // namespace lcl::gtk
