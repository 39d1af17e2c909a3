// A GTK window with one text entry, for typing tests on any GDK backend:
// each time Return is pressed in the entry, prints "typed:", its text and a
// line end and empties it; each time the window gets the keyboard focus,
// prints "focused:" and a line end; each time a modifier key is pressed in
// it, "modifier:" and the key's name. Its title is its first argument. Ends
// when the window is closed.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

// By the key's keysym, not by GTK's key bindings: those find a key by its
// keycode in the keymap they saw first, and a client such as wtype puts
// Return on another keycode with a keymap of its own.
gboolean OnKey(GtkWidget* entry, GdkEventKey* event, gpointer) {
  if (event->is_modifier) {
    std::printf("modifier:%s\n", gdk_keyval_name(event->keyval));
    std::fflush(stdout);
  }
  if (event->keyval != GDK_KEY_Return) return FALSE;
  std::printf("typed:%s\n", gtk_entry_get_text(GTK_ENTRY(entry)));
  std::fflush(stdout);
  gtk_entry_set_text(GTK_ENTRY(entry), "");
  return TRUE;
}

// Keys sent before this line went to another window.
gboolean OnFocus(GtkWidget*, GdkEventFocus*, gpointer) {
  std::printf("focused:\n");
  std::fflush(stdout);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argc > 1 ? argv[1] : "entry");
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  g_signal_connect(entry, "key-press-event", G_CALLBACK(OnKey), nullptr);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(OnFocus), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(entry);
  gtk_main();
  return 0;
}
