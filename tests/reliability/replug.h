// A device that comes back: a fresh pseudo-terminal under the name of one
// whose master side was closed, as when a pulled USB adapter is plugged in
// again and the same device name points at a new tty.
#pragma once

#include <string>

#include "tests/serial/pty_folder.h"

namespace reliability {

// Replaces the link `device_name` in `folder` with the slave of a new
// pseudo-terminal; the returned line is its far end. As with PtyFolder,
// `hold_port` false leaves the slave side to whoever opens the port: a
// program in another process would count the test as holding it otherwise.
serial_test::FakeLine Replug(const std::string& folder, const std::string& device_name,
                             bool hold_port = true);

// Pulls the device out: closes the line's master side (its tty hangs up) and
// removes the link, as the device file of a pulled USB adapter goes away.
void Unplug(serial_test::FakeLine& line, const std::string& folder, const std::string& device_name);

}  // namespace reliability
