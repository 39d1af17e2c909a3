/*
 * Passes text and number to EComPort unchanged; only the device is kept here.
 */
#include "serial/port_denied.h"

#include <utility>

EComPortDenied::EComPortDenied(const std::string& step_text, int error_code, std::string device)
    : EComPort(step_text, error_code), device_(std::move(device)) {}
