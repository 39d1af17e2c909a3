// The cases the driver runs against the program, each on its own start of
// it. The Linux side maps COM names to pseudo-terminals before each case.
#pragma once

#include <string>
#include <vector>

#include "check.h"

namespace driver {

struct CaseArguments {
  std::string program;             // path of the .exe
  std::vector<std::string> ports;  // names the program should list
  std::string partner;             // far end of the first port's null modem
  std::string screenshot;          // where to keep a picture, if anywhere
  std::string driver_layout;       // a layout for the driver's own thread
  std::string control;             // folder for requests to the Linux side
  std::string library;             // a DLL for the case to load into the program
  size_t bytes = 0;                // size of a stream to send; 0: the case's own
};

// Runs the case named `name`; false if there is no such case.
bool RunCase(const std::string& name, const CaseArguments& arguments, Checks& checks);

}  // namespace driver
