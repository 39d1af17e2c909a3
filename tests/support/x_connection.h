// A test's own connection to an X server, closed when it goes.
#pragma once

#include <memory>
#include <string>

struct _XDisplay;

namespace test_support {

struct XConnectionCloser {
  void operator()(_XDisplay* display) const;
};
using XConnection = std::unique_ptr<_XDisplay, XConnectionCloser>;

// Connects to `display_name`; throws std::runtime_error when it cannot.
XConnection ConnectToDisplay(const std::string& display_name);

}  // namespace test_support
