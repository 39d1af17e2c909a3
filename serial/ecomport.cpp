// EComPort: every failure of the component, in one wording.
#include "serial/cport.h"

EComPort::EComPort(const std::string& step_text, int error_code)
    : Exception(step_text + " (win error code: " + std::to_string(error_code) + ")"),
      error_code_(error_code) {}
