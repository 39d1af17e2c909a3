// Ownership of the GLib objects the GNOME test support holds.
#pragma once

#include <glib-object.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace wayland_test {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GVariantUnref {
  void operator()(GVariant* value) const {
    if (value != nullptr) g_variant_unref(value);
  }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

// The error of a GLib call, thrown with its message after `what` when set.
class GErrorCheck {
 public:
  explicit GErrorCheck(std::string what) : what_(std::move(what)) {}
  ~GErrorCheck() {
    if (error_ != nullptr) g_error_free(error_);
  }
  GErrorCheck(const GErrorCheck&) = delete;
  GErrorCheck& operator=(const GErrorCheck&) = delete;

  GError** Out() { return &error_; }
  void ThrowIfFailed() const {
    if (error_ != nullptr) throw std::runtime_error(what_ + ": " + error_->message);
  }

 private:
  std::string what_;
  GError* error_ = nullptr;
};

}  // namespace wayland_test
