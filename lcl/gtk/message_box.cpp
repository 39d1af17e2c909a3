#include "lcl/gtk/message_box.h"

#include "lcl/gtk/gobject_ptr.h"
#include "lcl/gtk/text.h"

namespace lcl::gtk {

MessageResult RunMessageBox(GtkWindow* parent, const std::string& text, const std::string& caption,
                            MessageKind kind, MessageButtons buttons) {
  const GtkMessageType type = kind == MessageKind::kError ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO;
  const GtkButtonsType shown =
      buttons == MessageButtons::kOkCancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK;
  OwnedWidget dialog(
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, shown, "%s", ValidUtf8(text).c_str()));
  GtkWindow* window = GTK_WINDOW(dialog.get());
  gtk_window_set_title(window, ValidUtf8(caption).c_str());
  gtk_window_set_position(window,
                          parent != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_OK);

  // Hand-offs from other threads and timer ticks go on while the box is
  // shown, as they do under a modal box on the original platform.
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog.get()));

  // A box with a Cancel button that is closed without a choice (its close
  // button, Escape) answers Cancel, as such a box does on Windows; in the
  // error box that ends the program on both. A box with OK alone answers OK
  // however it is closed.
  if (buttons == MessageButtons::kOk) return MessageResult::kOk;
  return response == GTK_RESPONSE_OK ? MessageResult::kOk : MessageResult::kCancel;
}

}  // namespace lcl::gtk
