// The port-name rule: every text written to TComPort::Port becomes one of the
// names "COM1" to "COM16".
#pragma once

#include <string>
#include <string_view>

// A leading "COM" (ASCII letters in either case) is dropped, the rest goes
// through the whole-number conversion (StrToInt), and a rejected text or a
// number outside 1..16 gives 1. So "com3", "3" and "COM3" give "COM3", while
// "COM17", "COM0", "LPT1" and "" give "COM1".
std::string ComPortName(std::string_view text);
