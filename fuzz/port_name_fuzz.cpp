// ComPortName against the reference rule; whatever the text, the name is
// one of COM1..COM16 and nothing escapes as an exception.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "fuzz/reference.h"
#include "serial/port_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string got = ComPortName(text);
  const std::string expected = reference::ComPortName(text);
  if (got != expected) fuzz::Disagree(text, got, expected);
  return 0;
}
