// Waiting for something another process does, while the driver's own window
// keeps working (its messages are dispatched meanwhile).
#pragma once

#include <chrono>
#include <functional>

namespace driver {

// Returns whether `done()` came to hold within `limit`.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(20));
// Dispatches messages for `span`.
void Pump(std::chrono::milliseconds span);

}  // namespace driver
