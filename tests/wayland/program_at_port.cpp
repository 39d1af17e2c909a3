/*
 * Sets up a pseudo-terminal as COM1 and runs the program against it, telling whether the port is
 * open by looking at the program process itself.
 */
#include "tests/wayland/program_at_port.h"

#include <chrono>

#include "tests/wayland/client_kit.h"

namespace wayland_test {

// Members are built in declaration order, so the port and its link exist before the program
// starts.
ProgramAtPort::ProgramAtPort(const std::string& program, const std::string& port_folder,
                             const std::vector<std::string>& environment, const std::string& log)
    : ports_({"ttyACM0"}, /*hold_ports=*/false),
      link_(port_folder, ports_.path()),
      com1_(port_folder + "/ttyACM0"),
      com1_activity_(com1_),
      program_({program}, environment, log) {}

bool ProgramAtPort::PortHeld() const {
  return demo::ProcessHasOpen(program_.Pid(), com1_);
}

bool ProgramAtPort::WaitForPort(bool held) {
  return WaitUntil([&] { return PortHeld() == held; }, std::chrono::seconds(10));
}

}  // namespace wayland_test
