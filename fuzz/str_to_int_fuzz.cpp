// StrToInt against the reference rules: the same value for every accepted
// text, and for every rejected one EConvertError with the text in quotes.
// The message is read through what(), a C string, so a text holding a zero
// byte shows only up to it; message boxes take C strings too, so that is as
// far as anyone ever sees it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/check.h"
#include "fuzz/reference.h"
#include "lcl/sysutils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<int32_t> expected = reference::StrToInt(text);
  const std::string expected_text =
      expected ? std::to_string(*expected)
               : "error " + std::string(reference::InvalidIntegerMessage(text).c_str());
  std::string got;
  try {
    got = std::to_string(StrToInt(text));
  } catch (const EConvertError& error) {
    got = std::string("error ") + error.what();
  }
  if (got != expected_text) fuzz::Disagree(text, got, expected_text);
  return 0;
}
