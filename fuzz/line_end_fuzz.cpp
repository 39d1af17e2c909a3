// RemoveLineEnd against the one-pass reference.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "fuzz/reference.h"
#include "umain/line_end.h"

// RemoveLineEnd edits its argument in place, so it gets a copy and the input stays whole for the
// reference: "a\n\n" must become "a\n".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string chunk(reinterpret_cast<const char*>(data), size);
  std::string got = chunk;
  RemoveLineEnd(got);
  const std::string expected = reference::RemoveLineEnd(chunk);
  if (got != expected) fuzz::Disagree(chunk, got, expected);
  return 0;
}
