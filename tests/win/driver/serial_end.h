// A COM port held by the driver: the far end of a null-modem pair (to send a
// scan), or a port kept busy so that the program cannot open it.
#pragma once

#include <string>

#include "handle.h"

namespace driver {

class SerialEnd {
 public:
  // Opens the port exclusively; Opened() tells whether that worked.
  explicit SerialEnd(const std::string& name);
  bool Opened() const { return port_.Valid(); }
  // Sends bytes as they are; returns whether all were written.
  bool Send(const std::string& bytes);

 private:
  Handle port_;
};

}  // namespace driver
