// A port whose device exists but may not be opened by this user: the
// failure of the opening reads as any other (EComPort, same text), and
// carries the device file besides, so that discovery can tell the user which
// device to get access to. Only a backend that knows about file permissions
// throws it.
#pragma once

#include <string>

#include "serial/cport.h"

class EComPortDenied : public EComPort {
 public:
  EComPortDenied(const std::string& step_text, int error_code, std::string device);
  // The device file that was refused, as the port maps to it.
  const std::string& Device() const { return device_; }

 private:
  std::string device_;
};
