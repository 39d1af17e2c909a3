// A GTK window with one text entry, for typing tests: prints "ready" once it
// holds the input focus, then, each time Escape is pressed in the entry,
// prints the entry's text and a line end and empties it. Ends when stdin
// closes or the window is closed.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>

namespace {

gboolean OnKey(GtkWidget* entry, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  std::printf("%s\n", gtk_entry_get_text(GTK_ENTRY(entry)));
  std::fflush(stdout);
  gtk_entry_set_text(GTK_ENTRY(entry), "");
  return TRUE;
}

gboolean OnMapped(GtkWidget* window, GdkEvent*, gpointer) {
  // No window manager gives the focus on a bare X server.
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  Display* display = GDK_WINDOW_XDISPLAY(gdk_window);
  XSetInputFocus(display, GDK_WINDOW_XID(gdk_window), RevertToParent, CurrentTime);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  return FALSE;
}

gboolean OnStdin(GIOChannel*, GIOCondition, gpointer) {
  gtk_main_quit();
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  g_signal_connect(entry, "key-press-event", G_CALLBACK(OnKey), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(OnMapped), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), OnStdin, nullptr);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(entry);
  gtk_main();
  g_io_channel_unref(input);
  return 0;
}
