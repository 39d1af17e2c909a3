// Owners for the GLib objects the portal backend holds.
#pragma once

#include <gio/gio.h>

#include <memory>

namespace keyboard::portal {

// Gives back one reference, so the pointer must come with one of its own. unique_ptr skips the
// deleter on null.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A floating variant has to be sunk before it is owned here.
struct GVariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

// Errors are not reference-counted: one owner each.
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

}  // namespace keyboard::portal
