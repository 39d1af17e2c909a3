// Texts and colours on their way from the portable side to GTK.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "lcl/controls.h"

namespace lcl::gtk {

// GTK takes only UTF-8; a caption with stray bytes is shown with
// replacement characters instead of being refused.
std::string ValidUtf8(const std::string& text);

// The CSS value of a colour, or nothing for the default colour (and for
// system colours this backend does not know).
std::optional<std::string> CssColor(TColor color);

// Styles one widget alone (not its children) with a CSS rule body, e.g.
// "color: rgb(0,0,255);".
void StyleWidget(GtkWidget* widget, const std::string& declarations);

// Runs a C++ callback from a GLib callback: no exception may unwind
// through GLib's C frames, so anything that escapes goes to the
// application's default exception handling.
void Guarded(const std::function<void()>& callback) noexcept;

}  // namespace lcl::gtk
