// A private X server for the GTK tests.
#pragma once

#include <sys/types.h>

#include <string>

namespace gtk_test {

// Starts Xvfb on a display number it picks itself (-displayfd) and stops it
// again on destruction. Throws when the server does not come up.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":<n>"
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace gtk_test
