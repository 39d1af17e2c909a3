// The device goes away while the port is open (the pseudo-terminal's master
// side closes, as a USB adapter pulled out mid-scan hangs up its tty).
#include <chrono>
#include <string>

#include "tests/reliability/process_stats.h"
#include "tests/reliability/replug.h"
#include "tests/umain/window_fixture.h"

namespace window_test {
namespace {

using namespace std::chrono_literals;

class VanishTest : public WindowTest {
 protected:
  void SetUp() override {
    StartWithOpenPort("1000");
    Type(Form1->edtPrefix, "<");
    Type(Form1->edtPostfix, ">");
  }
};

struct VanishCase {
  const char* when;
  std::string sent;  // bytes of the scan that came before the hang-up
  bool typed_first;  // whether they were typed before the hang-up
};

TEST_F(VanishTest, PortSurvivesTheDeviceGoingAwayAndTypesAgainOnceItIsBack) {
  const VanishCase cases[] = {
      {"after the scan's first chunk was typed", "40063", true},
      {"with the chunk still waiting to be read", "81333", false},
      {"with nothing sent", "", false},
  };
  for (const VanishCase& c : cases) {
    SCOPED_TRACE(c.when);
    ClearKeys();
    if (c.typed_first) {
      Receive(c.sent, "<" + c.sent);
    } else if (!c.sent.empty()) {
      devices_["ttyACM0"].Write(c.sent);
    }
    devices_["ttyACM0"].HangUp();

    // A watcher that kept waking on the dead tty would burn this whole
    // second; serving hand-offs alone costs a few milliseconds.
    const double cpu_before = reliability::CpuSeconds();
    widgetset_.WaitUntil([] { return false; }, 1s);
    EXPECT_LT(reliability::CpuSeconds() - cpu_before, 0.5);

    // Bytes still queued may be typed or lost with the device, but never
    // in part, and no box tells of the failure.
    const std::string typed = Typed();
    if (!c.typed_first) {
      EXPECT_TRUE(typed.empty() || typed == "<" + c.sent) << typed;
    }
    EXPECT_TRUE(Boxes().empty());
    // A scan that had begun still ends with its postfix.
    Advance(1100);
    EXPECT_EQ(Typed(), typed.empty() ? "" : typed + ">");

    Click(Form1->Button2);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(UI(Form1->Label3).Text(), "");  // no longer waiting for the device
    EXPECT_FALSE(Form1->ComPort->Connected());
    EXPECT_TRUE(UI(Form1->Button1).Enabled());
    EXPECT_FALSE(UI(Form1->Button2).Enabled());

    // Plugged in again: the same name, a new tty.
    devices_["ttyACM0"] = reliability::Replug(devices_.path(), "ttyACM0");
    Click(Form1->Button1);
    ASSERT_TRUE(Form1->ComPort->Connected());
    ASSERT_TRUE(Boxes().empty());
    ClearKeys();
    Receive("4006381333931\r", "<4006381333931\r");
    Advance(1100);
    EXPECT_EQ(Typed(), "<4006381333931\r>");
  }
}

}  // namespace
}  // namespace window_test
