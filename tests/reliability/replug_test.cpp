// The open port's device is pulled out and plugged back (the pseudo-terminal's
// master side closes and its link goes; later a new pseudo-terminal appears
// under the same name): the window says so, keeps its buttons, and opens the
// port again by itself with the same pause and framing.
#include <chrono>
#include <ostream>
#include <string>

#include "tests/reliability/process_stats.h"
#include "tests/reliability/replug.h"
#include "tests/umain/window_fixture.h"

namespace window_test {
namespace {

using namespace std::chrono_literals;

class ReplugTest : public WindowTest {
 protected:
  // Opens the port of `device` (COM1 is ttyACM0, COM3 ttyACM2) with a pause
  // of 1000 ms and the prefix < and postfix >.
  void OpenPort(const std::string& device) {
    CreateWindow();
    FinishDiscovery();
    ASSERT_TRUE(UI(Form1->cbxPorts).UserSelect(device == "ttyACM2" ? 1 : 0));
    Type(Form1->edtDelay, "1000");
    Type(Form1->edtPrefix, "<");
    Type(Form1->edtPostfix, ">");
    Click(Form1->Button1);
    ASSERT_TRUE(Form1->ComPort->Connected());
  }

  void Unplug(const std::string& device) {
    reliability::Unplug(devices_[device], devices_.path(), device);
  }
  void Plug(const std::string& device) {
    devices_[device] = reliability::Replug(devices_.path(), device);
  }

  static std::string Status() { return UI(Form1->Label3).Text(); }
  // Whether the status line tells of `port` gone; serves hand-offs meanwhile.
  bool WaitForAwayStatus(const std::string& port) {
    return widgetset_.WaitUntil(
        [&] { return Status() == port + ": устройство отключено, ждём его…"; }, 5s);
  }
  // "Открыть" off and "Закрыть" on, as while the port is open.
  static bool ButtonsShowOpen() {
    return !UI(Form1->Button1).Enabled() && UI(Form1->Button2).Enabled();
  }
};

struct AwayCase {
  const char* when;
  std::string device;
  std::string port;
  std::string typed_before;  // a scan's first chunk typed before the pull
  int seconds_away;          // looks that find nothing before the return
};

void PrintTo(const AwayCase& c, std::ostream* out) {
  *out << c.when;
}

class ReplugAwayTest : public ReplugTest, public testing::WithParamInterface<AwayCase> {};

TEST_P(ReplugAwayTest, StatusSaysSoWhileAwayAndScansAreTypedAgainWithNoClick) {
  const AwayCase& c = GetParam();
  OpenPort(c.device);
  ASSERT_TRUE(UI(Form1->CheckBox1).UserToggle());  // line-end removal on
  ClearKeys();
  if (!c.typed_before.empty()) Receive(c.typed_before, "<" + c.typed_before, c.device);

  Unplug(c.device);
  ASSERT_TRUE(WaitForAwayStatus(c.port)) << Status();
  EXPECT_FALSE(Form1->ComPort->Connected());
  EXPECT_TRUE(ButtonsShowOpen());
  EXPECT_TRUE(Boxes().empty());

  // The cut scan ends with its postfix as any other.
  Advance(1100);
  const std::string cut = c.typed_before.empty() ? "" : "<" + c.typed_before + ">";
  EXPECT_EQ(Typed(), cut);
  for (int i = 0; i < c.seconds_away; ++i) {
    Advance(1000);
    EXPECT_FALSE(Form1->ComPort->Connected());
    EXPECT_TRUE(WaitForAwayStatus(c.port));
  }

  Plug(c.device);
  Advance(1000);  // the next look finds it
  ASSERT_TRUE(Form1->ComPort->Connected());
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(ButtonsShowOpen());
  EXPECT_TRUE(Boxes().empty());

  // Same framing and line-end removal, and the same pause: the postfix
  // comes 100 ms + 1000 ms after the prefix, not before.
  Receive("12\r\n34\r\n", cut + "<1234\r\n", c.device);
  Advance(1050);
  EXPECT_EQ(Typed(), cut + "<1234\r\n");
  Advance(100);
  EXPECT_EQ(Typed(), cut + "<1234\r\n>");
}

INSTANTIATE_TEST_SUITE_P(
    Pulls, ReplugAwayTest,
    testing::Values(AwayCase{"pulled between scans, back at once", "ttyACM0", "COM1", "", 0},
                    AwayCase{"pulled mid-scan, away for three looks", "ttyACM0", "COM1", "40063",
                             3},
                    AwayCase{"COM3 pulled mid-scan, back at once", "ttyACM2", "COM3", "813", 0}));

TEST_F(ReplugTest, ClosingWhileWaitingStopsTheWaitAndEmptiesTheStatus) {
  OpenPort("ttyACM0");
  Unplug("ttyACM0");
  ASSERT_TRUE(WaitForAwayStatus("COM1"));

  Click(Form1->Button2);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(UI(Form1->Button1).Enabled());
  EXPECT_FALSE(UI(Form1->Button2).Enabled());

  // Back, but the user closed the port: it stays closed.
  Plug("ttyACM0");
  Advance(3000);
  EXPECT_FALSE(Form1->ComPort->Connected());
  EXPECT_EQ(Status(), "");

  // "Открыть" works as ever.
  Click(Form1->Button1);
  ASSERT_TRUE(Form1->ComPort->Connected());
  ClearKeys();
  Receive("42", "<42");
}

// The key services' session stays while the device is away (the port is
// still open for the user), and a notice of theirs meanwhile does not hide
// the device's; it shows once the device is back.
TEST_F(ReplugTest, TheKeyServicesKeepTheirSessionAndTheDevicesWordWhileAway) {
  OpenPort("ttyACM0");
  Unplug("ttyACM0");
  ASSERT_TRUE(WaitForAwayStatus("COM1"));
  keyboard::fake::Keys().ChangeNotice("Ожидаем разрешения на ввод с клавиатуры…");
  EXPECT_EQ(Status(), "COM1: устройство отключено, ждём его…");

  Plug("ttyACM0");
  Advance(1000);  // the next look finds it
  ASSERT_TRUE(Form1->ComPort->Connected());
  EXPECT_EQ(Status(), "Ожидаем разрешения на ввод с клавиатуры…");
  EXPECT_EQ(keyboard::fake::Keys().PortOpenings(), 1);
  EXPECT_EQ(keyboard::fake::Keys().PortClosings(), 0);

  Click(Form1->Button2);
  EXPECT_EQ(keyboard::fake::Keys().PortClosings(), 1);
}

TEST_F(ReplugTest, ClosingTheWindowWhileWaitingEndsTheProgram) {
  OpenPort("ttyACM0");
  Unplug("ttyACM0");
  ASSERT_TRUE(WaitForAwayStatus("COM1"));
  const int closings = keyboard::fake::Keys().PortClosings();
  EXPECT_TRUE(Form1->UserClose());
  EXPECT_TRUE(widgetset_.terminated);
  EXPECT_EQ(Form1->ComPort, nullptr);
  EXPECT_FALSE(Form1->TimerReconnect->Enabled());
  EXPECT_EQ(keyboard::fake::Keys().PortClosings(), closings + 1);  // the port was still open
  Advance(3000);  // no look runs on a released component
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ReplugTest, HundredPullsLeaveNoDescriptorOrThreadBehind) {
  OpenPort("ttyACM0");
  // One cycle first, so that whatever the first opening and loss set up
  // once (the key fake, the timer slots) is there before counting.
  auto cycle = [&](int i) {
    Unplug("ttyACM0");
    ASSERT_TRUE(WaitForAwayStatus("COM1")) << "cycle " << i;
    Plug("ttyACM0");
    Advance(1000);
    ASSERT_TRUE(Form1->ComPort->Connected()) << "cycle " << i;
    ASSERT_EQ(Status(), "");
    ClearKeys();
    const std::string scan = std::to_string(i);
    Receive(scan, "<" + scan);
    Advance(1100);
    ASSERT_EQ(Typed(), "<" + scan + ">");
  };
  cycle(0);
  // The fixture's own pty descriptors stay the same in number per cycle.
  const int fds = reliability::OpenFileDescriptors();
  const int threads = reliability::Threads();
  for (int i = 1; i <= 100; ++i) {
    cycle(i);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(reliability::OpenFileDescriptors(), fds);
  EXPECT_EQ(reliability::Threads(), threads);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace window_test
