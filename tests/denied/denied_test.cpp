// A device file that exists but that this user may not open: the port is not
// listed, and the status line names the device once the port scan is over.
// The test program runs unprivileged (unprivileged_main.cpp); its ports are
// pseudo-terminals of its own, and a refused one has its mode set to 000,
// which refuses its owner too.
#include <sys/stat.h>

#include <cerrno>

#include "serial/port_denied.h"
#include "tests/serial/pty_folder.h"
#include "tests/serial/serial_fixture.h"
#include "tests/umain/window_fixture.h"
#include "umain/denied_notice.h"

namespace {

using namespace std::chrono_literals;

void Refuse(serial_test::PtyFolder& folder, const std::string& device) {
  ASSERT_EQ(::chmod(folder[device].slave_path().c_str(), 0), 0);
}

TEST(DeniedNotice, NamesTheFirstDeviceAndCountsTheOthers) {
  const struct {
    std::vector<std::string> devices;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{"/dev/ttyACM0"}, "Нет доступа к /dev/ttyACM0: недостаточно прав"},
      {{"/dev/ttyACM0", "/dev/ttyS1"},
       "Нет доступа к /dev/ttyACM0 и ещё к 1 порту: недостаточно прав"},
      {{"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS1"},
       "Нет доступа к /dev/ttyUSB0 и ещё к 2 портам: недостаточно прав"},
  };
  for (const auto& c : cases) EXPECT_EQ(DeniedNotice(c.devices), c.text);
}

using OpenDeniedTest = serial_test::SerialTest;

// The opening fails as every failed opening does, and names the device
// only when permission was what refused it.
TEST_F(OpenDeniedTest, RefusedDeviceIsNamedOtherFailuresAreNot) {
  serial_test::PtyFolder folder({"ttyACM0", "ttyACM1"});
  Refuse(folder, "ttyACM0");
  TComPort port(nullptr);
  try {
    port.Open();
    ADD_FAILURE() << "a device of mode 000 opened";
  } catch (const EComPortDenied& e) {
    EXPECT_EQ(e.Device(), folder.path() + "/ttyACM0");
    EXPECT_EQ(e.ErrorCode(), EACCES);
    EXPECT_STREQ(e.what(), "Unable to open com port (win error code: 13)");
  }
  EXPECT_FALSE(port.Connected());

  TComPort holder(nullptr);
  holder.SetPort("COM2");
  holder.Open();
  for (const char* other : {"COM2", "COM3"}) {  // held by another; absent
    port.SetPort(other);
    try {
      port.Open();
      ADD_FAILURE() << other << " opened";
    } catch (const EComPortDenied&) {
      ADD_FAILURE() << other << " was reported as refused";
    } catch (const EComPort&) {
    }
  }
}

struct DiscoveryCase {
  const char* what;
  std::vector<std::string> devices;
  std::vector<std::string> refused;
  std::vector<std::string> held;  // open in another program
  std::vector<std::string> listed;
  std::string first_refused;  // empty: no notice
  std::string notice_tail;
};

void PrintTo(const DiscoveryCase& c, std::ostream* os) {
  *os << c.what;
}

class DeniedDiscovery : public window_test::WindowTest,
                        public testing::WithParamInterface<DiscoveryCase> {
 protected:
  DeniedDiscovery() : WindowTest(GetParam().devices) {}
};

TEST_P(DeniedDiscovery, StatusLineNamesTheRefusedDeviceOnceTheScanIsOver) {
  const DiscoveryCase& c = GetParam();
  for (const std::string& device : c.refused) Refuse(devices_, device);
  std::vector<std::unique_ptr<TComPort>> holders;
  for (const std::string& port : c.held) {
    holders.push_back(std::make_unique<TComPort>(nullptr));
    holders.back()->SetPort(port);
    holders.back()->Open();
  }

  CreateWindow();
  ASSERT_TRUE(widgetset_.WaitUntil([] { return ComThread && ComThread->Terminated(); }, 10s));
  EXPECT_EQ(Form1->Label3->Text(), "");
  Advance(600);
  ASSERT_EQ(ComThread, nullptr);
  EXPECT_EQ(UI(Form1->cbxPorts).Items(), c.listed);
  EXPECT_EQ(UI(Form1->Button1).Enabled(), !c.listed.empty());
  const std::string notice = c.first_refused.empty()
                                 ? ""
                                 : "Нет доступа к " + devices_.path() + "/" + c.first_refused +
                                       c.notice_tail + ": недостаточно прав";
  EXPECT_EQ(Form1->Label3->Text(), notice);
  EXPECT_TRUE(Boxes().empty());
  // Nothing wipes it later in the run.
  Advance(60'000);
  EXPECT_EQ(Form1->Label3->Text(), notice);
  EXPECT_FALSE(Form1->Timer1->Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeniedDiscovery,
    testing::Values(
        // COM1's device is refused again for every number above 16: once.
        DiscoveryCase{
            "Com1Refused", {"ttyACM0", "ttyUSB0"}, {"ttyACM0"}, {}, {"COM9"}, "ttyACM0", ""},
        DiscoveryCase{"AllRefused",
                      {"ttyACM0", "ttyACM1", "ttyS1"},
                      {"ttyS1", "ttyACM1", "ttyACM0"},
                      {},
                      {},
                      "ttyACM0",
                      " и ещё к 2 портам"},
        DiscoveryCase{"OneOfThree",
                      {"ttyACM0", "ttyACM2", "ttyUSB3"},
                      {"ttyUSB3"},
                      {},
                      {"COM1", "COM3"},
                      "ttyUSB3",
                      ""},
        // Held or absent is not a matter of rights: no notice.
        DiscoveryCase{"HeldIsNotRefused", {"ttyACM0", "ttyACM2"}, {}, {"COM3"}, {"COM1"}, "", ""}),
    [](const testing::TestParamInfo<DiscoveryCase>& info) { return info.param.what; });

}  // namespace
