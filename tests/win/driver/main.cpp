// wedge_driver: drives the program's window through Win32 only, as a user
// would, and checks what it shows and types. Run under the same Wine as the
// program:
//   wedge_driver <case> <program.exe> [ports=COM2,COM5] [partner=COM4]
//                [screenshot=file.bmp] [driver_layout=00000419] [control=folder]
//                [bytes=N] [library=file.dll]
// Exit code 0 when every check of the case held.
#include <cstdio>
#include <exception>
#include <string>

#include "cases.h"

namespace {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: wedge_driver <case> <program.exe> [key=value...]\n");
    return 2;
  }
  driver::CaseArguments arguments;
  arguments.program = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    const size_t equals = argument.find('=');
    const std::string key = argument.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
    if (key == "ports") arguments.ports = Split(value);
    if (key == "partner") arguments.partner = value;
    if (key == "screenshot") arguments.screenshot = value;
    if (key == "driver_layout") arguments.driver_layout = value;
    if (key == "control") arguments.control = value;
    if (key == "library") arguments.library = value;
    if (key == "bytes") arguments.bytes = std::stoul(value);
  }
  driver::Checks checks;
  try {
    if (!driver::RunCase(argv[1], arguments, checks)) {
      std::fprintf(stderr, "no case named %s\n", argv[1]);
      return 2;
    }
  } catch (const std::exception& error) {
    checks.Check(false, error.what());
  }
  std::printf("%s: %s\n", argv[1], checks.Failures() == 0 ? "passed" : "FAILED");
  return checks.Failures() == 0 ? 0 : 1;
}
