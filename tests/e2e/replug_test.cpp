// The built program when its scanner is pulled out mid-scan and plugged back:
// no click is needed for the next scan to arrive in the other window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/reliability/replug.h"
#include "tests/support/key_recorder.h"
#include "tools/demo/session.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kOutput = COMWEDGE_E2E_OUTPUT;

// Waits until the program holds COM1's device (it opened the port) or
// `limit` passed.
bool WaitUntilHeld(demo::Session& session, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (demo::PortIsHeld(session.Com1Device())) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(ReplugProgramTest, AScanAfterThePlugBackIsTypedWithNoClickAndClosingWhileAwayEnds) {
  const fs::path log = kOutput / "ReplugProgramTest.log";
  demo::Session session({.program = COMWEDGE_E2E_PROGRAM,
                         .port_folder = COMWEDGE_E2E_PORT_FOLDER,
                         .log = log.string(),
                         .xvfb_arguments = {}});
  const demo::WindowId window = session.MainWindow();
  ASSERT_NO_THROW(session.WaitForPortScan());
  ASSERT_NO_THROW(session.OpenWithPrefixAndPostfix("<", ">"));

  test_support::KeyRecorder recorder(session.DisplayName());
  // Mid-stream: the first part of a scan is typed, then the device goes.
  session.Com1Line().Write("4006");
  EXPECT_EQ(recorder.WaitForTextEnding("4006", 15s), "<4006");
  reliability::Unplug(session.Com1Line(), session.PortFolder(), "ttyACM0");
  // The cut scan still ends with its postfix.
  EXPECT_EQ(recorder.WaitForTextEnding(">", 15s), "<4006>");

  // A look at the window while the device is away (the status line).
  std::this_thread::sleep_for(300ms);
  const fs::path picture = kOutput / "e2e-replug-away.png";
  fs::remove(picture);
  EXPECT_NO_THROW(session.Screen().SavePng(window, picture.string()));

  // Plugged back: the program opens the port by itself.
  session.Com1Line() = reliability::Replug(session.PortFolder(), "ttyACM0", /*hold_port=*/false);
  ASSERT_TRUE(WaitUntilHeld(session, 10s));
  // The lock is taken a moment before the opening discards what came in
  // before it; a scan is not sent into that moment.
  std::this_thread::sleep_for(300ms);
  recorder.TakeFocus();
  session.Com1Line().Write("813\r");
  EXPECT_EQ(recorder.WaitForTextEnding("813\r>", 15s), "<4006><813\r>");

  // Pulled again; closing the window while it waits ends the program at
  // once, with exit code 0.
  reliability::Unplug(session.Com1Line(), session.PortFolder(), "ttyACM0");
  std::this_thread::sleep_for(500ms);
  session.Screen().AskToClose(window);
  EXPECT_EQ(session.Program().WaitForExit(5s), 0);
}

}  // namespace
