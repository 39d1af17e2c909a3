// The payloads, scan by scan, into one client: the cases of every desktop
// that types the program's scans, each checking what its desktop can type.
#pragma once

#include <functional>
#include <string>

#include "tests/keyboard/layout_payloads.h"
#include "tests/serial/pty_folder.h"
#include "tests/wayland/line_reader.h"

namespace wayland_test {

// A client with the focus, whose lines tell what was typed into it.
struct TypedClient {
  const char* title;
  LineReader& lines;
  bool percent_encoded;  // Chromium's page logs encodeURIComponent
};

// Each payload as one scan on `port` (its line end included); the line the
// client got must be `expected(payload)`. Stops at the first scan that
// brings no line (a fatal failure).
void ExpectEveryPayload(serial_test::FakeLine& port, const TypedClient& client,
                        const std::function<std::string(const keyboard_test::Payload&)>& expected);

}  // namespace wayland_test
