/*
 * Turns the portable side's strings and colours into forms that GTK accepts, attaches CSS to a
 * widget, and keeps C++ exceptions out of GLib's C frames.
 */
#include "lcl/gtk/text.h"

#include <cstdio>

#include "lcl/application.h"
#include "lcl/gtk/gobject_ptr.h"

namespace lcl::gtk {

std::string ValidUtf8(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  // The explicit length makes an embedded NUL count as a stray byte, replaced like the others
  // instead of cutting the text short.
  GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return valid.get();
}

std::optional<std::string> CssColor(TColor color) {
  if (color == clBtnFace) return "@theme_bg_color";
  if ((color & 0xFF000000u) != 0) return std::nullopt;  // default and other system colours
  char css[32];
  // Red sits in the lowest byte: 0x00FF8000 gives rgb(0,128,255).
  std::snprintf(css, sizeof css, "rgb(%u,%u,%u)", color & 0xFFu, (color >> 8) & 0xFFu,
                (color >> 16) & 0xFFu);
  return css;
}

void StyleWidget(GtkWidget* widget, const std::string& declarations) {
  GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
  const std::string css = "* { " + declarations + " }";
  gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
  // The style context takes its own reference, so the provider outlives this function's pointer.
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                 GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void Guarded(const std::function<void()>& callback) noexcept {
  try {
    callback();
  } catch (...) {
    // With no application object, the exception is dropped.
    if (Application != nullptr) Application->HandleException(std::current_exception());
  }
}

}  // namespace lcl::gtk
