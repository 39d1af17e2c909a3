#include "lcl/gtk/icon.h"

namespace lcl::gtk {
namespace {

// Drawn by resources/make_icon.py, which also writes the Windows .ico.
constexpr unsigned char kPixels[] = {
#include "resources/comwedge_icon.inc"
};
static_assert(sizeof kPixels == kIconSize * kIconSize * 4, "the icon is 32 x 32 RGBA");

}  // namespace

const unsigned char* ApplicationIconPixels() {
  return kPixels;
}

GObjectPtr<GdkPixbuf> LoadApplicationIcon() {
  // The pixels are static, so the pixbuf may use them in place.
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_data(
      kPixels, GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize, kIconSize * 4, nullptr, nullptr));
}

}  // namespace lcl::gtk
