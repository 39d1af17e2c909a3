// GLib errors in the GNOME test support, and its owners of GLib objects.
#pragma once

#include <glib-object.h>

#include "lcl/glib/glib_ptr.h"

#include <stdexcept>
#include <string>

namespace wayland_test {

using glib::GObjectPtr;
using glib::GVariantPtr;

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
