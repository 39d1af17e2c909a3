/*
 * Sends the payloads through the port one at a time, waiting for the client's line after each so
 * that a mismatch belongs to a known scan.
 */
#include "tests/wayland/payload_scans.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "tests/wayland/client_kit.h"

namespace wayland_test {

void ExpectEveryPayload(serial_test::FakeLine& port, const TypedClient& client,
                        const std::function<std::string(const keyboard_test::Payload&)>& expected) {
  for (const keyboard_test::Payload& payload : keyboard_test::kPayloads) {
    SCOPED_TRACE(std::string(client.title) + " " + payload.name);
    port.Write(payload.bytes + "\r");
    std::optional<std::string> line = client.lines.Next("typed:", std::chrono::seconds(10));
    // The scan's pause runs out before the next one.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // This leaves the function, while a mismatch below only records a failure and goes on to the
    // next payload.
    ASSERT_TRUE(line) << "nothing arrived";
    // The encoded text ends at the first quote; without one, the whole line is decoded.
    if (client.percent_encoded) line = PercentDecoded(line->substr(0, line->find('"')));
    EXPECT_EQ(*line, expected(payload));
  }
}

}  // namespace wayland_test
