// Ownership helpers for GLib and GTK objects.
#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace lcl::gtk {

// One strong reference to a GObject, dropped when the pointer goes.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Memory that GLib handed over and that must go back through g_free.
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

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
