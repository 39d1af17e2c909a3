#include "lcl/gtk/lost_window_errors.h"

#include <gdk/gdkx.h>

namespace lcl::gtk {
namespace {

void OnRealize(GtkWidget* window, gpointer /*unused*/) {
  // An error handler of our own would not do: GDK puts its own in place
  // whenever it traps errors, and an error about the lost window can come
  // in just then. A trap that stays open for the rest of the run is the
  // outermost one: GDK's own traps, pushed later, still get their errors
  // first, and only what none of them expects ends here.
  static const bool trapped = [window] {
    gdk_x11_display_error_trap_push(gtk_widget_get_display(window));
    return true;
  }();
  (void)trapped;
}

}  // namespace

void LetWindowVanish(GtkWidget* window) {
  if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(window))) return;
  g_signal_connect(window, "realize", G_CALLBACK(OnRealize), nullptr);
}

}  // namespace lcl::gtk
