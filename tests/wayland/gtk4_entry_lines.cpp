// A GTK 4 window with one text entry, as gtk_entry_lines is for GTK 3: each
// time the entry is activated (Return), prints "typed:", its text and a
// line end and empties it; prints "focused:" when the window gets the
// keyboard focus. Its title is its first argument.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

void OnActivate(GtkEntry* entry, gpointer) {
  GtkEntryBuffer* buffer = gtk_entry_get_buffer(entry);
  std::printf("typed:%s\n", gtk_entry_buffer_get_text(buffer));
  std::fflush(stdout);
  gtk_entry_buffer_set_text(buffer, "", 0);
}

void OnActive(GtkWindow* window, GParamSpec*, gpointer) {
  if (!gtk_window_is_active(window)) return;
  std::printf("focused:\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init();
  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), argc > 1 ? argv[1] : "entry");
  GtkWidget* entry = gtk_entry_new();
  gtk_window_set_child(GTK_WINDOW(window), entry);
  g_signal_connect(entry, "activate", G_CALLBACK(OnActivate), nullptr);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(OnActive), nullptr);
  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(entry);
  while (g_list_model_get_n_items(gtk_window_get_toplevels()) > 0)
    g_main_context_iteration(nullptr, TRUE);
  return 0;
}
