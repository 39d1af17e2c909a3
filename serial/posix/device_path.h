// Where COMn lives on Linux.
#pragma once

#include <string>

namespace serial::posix {

// The device file that `port_name` stands for, inside `folder`:
// COM1..COM8 are ttyACM0..ttyACM7 (USB modems, which is what most USB
// barcode scanners present), COM9..COM12 are ttyUSB0..ttyUSB3 (USB serial
// adapters), COM13..COM16 are ttyS0..ttyS3 (on-board UARTs). Any other name
// gives an empty text.
std::string DevicePath(const std::string& folder, const std::string& port_name);

}  // namespace serial::posix
