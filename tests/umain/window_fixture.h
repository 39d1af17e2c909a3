// The whole window on the headless widgetset, with its ports on
// pseudo-terminals of the test's own and its keys going to the recording
// fake. Time for the timers is virtual: nothing ticks unless the test
// advances the clock; hand-offs from the serial watcher are real and are
// served while the test waits.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/fake/fake_keys.h"
#include "lcl/application.h"
#include "lcl/headless/headless.h"
#include "tests/serial/pty_folder.h"
#include "umain/umain.h"

namespace window_test {

// Device names of the ports: COM1 is ttyACM0, COM3 ttyACM2, COM16 ttyS3.
inline const std::vector<std::string> kCom1AndCom3 = {"ttyACM0", "ttyACM2"};

class WindowTest : public testing::Test {
 protected:
  explicit WindowTest(const std::vector<std::string>& devices = kCom1AndCom3);
  ~WindowTest() override;

  // Creates Form1 (which starts the port scan).
  void CreateWindow();
  // Waits for the port scan to end, then lets the first poll fill the list.
  void FinishDiscovery();
  // CreateWindow and FinishDiscovery, then a click on "Открыть" with this
  // pause; expects the port to open.
  void StartWithOpenPort(const std::string& pause = "1000");

  // The user's actions.
  void Type(TControl* edit, const std::string& text);
  void Click(TControl* button);

  // Sends bytes from the device on `device_name` and serves hand-offs until
  // the keys have typed `expected_lookups` in all since the last ClearKeys.
  void Receive(std::string_view bytes, const std::string& expected_lookups,
               const std::string& device_name = "ttyACM0");
  // Every byte typed since the last ClearKeys, exactly as given to the key
  // mapping (so line ends and Cyrillic bytes show as they are).
  static std::string Typed() { return keyboard::fake::Keys().Lookups(); }
  static void ClearKeys() { keyboard::fake::Keys().Clear(); }

  // The scan state as the two framing timers hold it.
  static bool PrefixOn() { return Form1->TimerPrefix->Enabled(); }
  static bool PostfixOn() { return Form1->TimerPostfix->Enabled(); }

  void Advance(uint64_t ms) { widgetset_.Advance(ms); }
  static lcl::headless::Peer& UI(const TControl* control) {
    return lcl::headless::PeerOf(*control);
  }
  std::vector<lcl::headless::RecordedBox>& Boxes() { return widgetset_.boxes; }

  serial_test::PtyFolder devices_;
  TApplication app_;
  lcl::headless::HeadlessWidgetset& widgetset_;
};

}  // namespace window_test
