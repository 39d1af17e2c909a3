// The program started with its port list filled and its port opened with the
// given prefix, postfix and pause; the scanner's end is held before the
// start, so the port scan does not list it.
#pragma once

#include <optional>
#include <string>

#include "cases.h"
#include "program.h"
#include "serial_end.h"
#include "window_view.h"

namespace driver {

struct OpenedWedge {
  SerialEnd scanner;
  std::optional<Program> program;
  WedgeWindow window;

  OpenedWedge(const CaseArguments& arguments, const std::string& prefix, const std::string& postfix,
              const std::string& pause, Checks& checks);
  // Closes the port, then the window, and checks that the program ends well.
  void CloseAll(Checks& checks);
};

}  // namespace driver
