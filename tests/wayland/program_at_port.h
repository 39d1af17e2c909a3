// The program at a desktop with its COM1: a pseudo-terminal in a folder of
// the test's own, linked where the program's build looks for its ports.
// The program ends first, then the ports.
#pragma once

#include <string>
#include <vector>

#include "tests/serial/pty_folder.h"
#include "tools/demo/child_process.h"
#include "tools/demo/folder_link.h"
#include "tools/demo/port_watch.h"

namespace wayland_test {

class ProgramAtPort {
 public:
  // Starts `program`, built to look for its ports in `port_folder`, with
  // `environment` added (see demo::ChildProcess); its output goes to `log`.
  ProgramAtPort(const std::string& program, const std::string& port_folder,
                const std::vector<std::string>& environment, const std::string& log);

  serial_test::FakeLine& Com1() { return ports_["ttyACM0"]; }
  const std::string& Com1Device() const { return com1_; }
  demo::DeviceActivity& Com1Activity() { return com1_activity_; }
  demo::ChildProcess& Program() { return program_; }
  // Whether the program holds COM1 open now.
  bool PortHeld() const;
  // Waits until it holds COM1 open (`held`) or has it closed; false after
  // 10 s.
  bool WaitForPort(bool held);

 private:
  serial_test::PtyFolder ports_;
  demo::FolderLink link_;
  std::string com1_;
  demo::DeviceActivity com1_activity_;
  demo::ChildProcess program_;
};

}  // namespace wayland_test
