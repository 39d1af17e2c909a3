// Port discovery: the port-scan thread and the poll that fills the list.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <thread>

#include "tests/serial/holder_process.h"
#include "tests/umain/window_fixture.h"

namespace window_test {
namespace {

using Items = std::vector<std::string>;

lcl::headless::Peer& UI(const TControl* control) {
  return lcl::headless::PeerOf(*control);
}
bool Enabled(const TControl* control) {
  return UI(control).Enabled();
}

// The port list text as the scan left it, before the poll takes it.
std::string PortListText(lcl::headless::HeadlessWidgetset& widgetset) {
  EXPECT_TRUE(widgetset.WaitUntil([] { return ComThread && ComThread->Terminated(); },
                                  std::chrono::seconds(10)));
  return ComThread ? ComThread->Ports() : "";
}

void ExpectPortsFound(const Items& items) {
  EXPECT_EQ(UI(Form1->cbxPorts).Items(), items);
  EXPECT_EQ(Form1->cbxPorts->ItemIndex(), 0);
  EXPECT_EQ(Form1->cbxPorts->SelectedText(), items.at(0));
  EXPECT_TRUE(Enabled(Form1->cbxPorts));
  EXPECT_TRUE(Enabled(Form1->Button1));
  EXPECT_FALSE(Enabled(Form1->Button2));
  EXPECT_TRUE(Enabled(Form1->edtPrefix));
  EXPECT_TRUE(Enabled(Form1->edtPostfix));
  EXPECT_TRUE(Enabled(Form1->edtDelay));
  EXPECT_TRUE(Enabled(Form1->CheckBox1));
  EXPECT_EQ(Form1->Label3->Text(), "");
}

class DiscoveryTest : public WindowTest {};

TEST_F(DiscoveryTest, ListsThePortsThatOpenFirstSelected) {
  CreateWindow();
  EXPECT_EQ(PortListText(widgetset_), ",COM1,COM3");
  Advance(600);
  ExpectPortsFound({"COM1", "COM3"});
  EXPECT_EQ(ComThread, nullptr);
  EXPECT_FALSE(Form1->Timer1->Enabled());
}

// Where typing reaches only some windows (a Wayland desktop without a way
// in), the status line says so once the scan is over, and keeps it.
TEST_F(DiscoveryTest, KeyServiceNoticeFillsTheStatusLineOnceTheScanIsOver) {
  const std::string notice = "Ввод доходит только до окон X11: причина";
  keyboard::fake::Keys().SetNotice(notice);
  CreateWindow();
  EXPECT_EQ(PortListText(widgetset_), ",COM1,COM3");
  EXPECT_EQ(Form1->Label3->Text(), "");
  Advance(600);
  EXPECT_EQ(Form1->Label3->Text(), notice);
  Advance(5000);
  EXPECT_EQ(Form1->Label3->Text(), notice);
  ClearKeys();
}

TEST_F(DiscoveryTest, PortHeldByAnotherProgramIsNotListed) {
  TComPort other(nullptr);
  other.SetPort("COM3");
  other.Open();
  CreateWindow();
  EXPECT_EQ(PortListText(widgetset_), ",COM1");
  Advance(600);
  ExpectPortsFound({"COM1"});
}

// Other programs: one with COM3's device merely open, one whose lock file
// names COM1's device.
TEST_F(DiscoveryTest, PortsOtherProcessesHoldAreNotListed) {
  serial_test::HolderProcess holder(devices_["ttyACM2"].slave_path());
  serial_test::HolderProcess lock_owner("");
  std::ofstream(devices_.path() + "/LCK..ttyACM0") << std::setw(10) << lock_owner.pid() << "\n";
  CreateWindow();
  EXPECT_EQ(PortListText(widgetset_), "");
  Advance(600);
  EXPECT_TRUE(UI(Form1->cbxPorts).Items().empty());
  EXPECT_FALSE(Enabled(Form1->Button1));
}

TEST_F(DiscoveryTest, TickThatFindsNoScanOnlySwitchesTheTimerOff) {
  CreateWindow();
  FinishDiscovery();
  Form1->Timer1->SetEnabled(true);
  Advance(600);
  EXPECT_FALSE(Form1->Timer1->Enabled());
  ExpectPortsFound({"COM1", "COM3"});
}

class OnlyCom1 : public WindowTest {
 protected:
  OnlyCom1() : WindowTest({"ttyACM0"}) {}
};

TEST_F(OnlyCom1, IsListedOnceAlthoughNumbersAbove16OpenItAgain) {
  CreateWindow();
  EXPECT_EQ(PortListText(widgetset_), ",COM1");
}

class OnlyCom16 : public WindowTest {
 protected:
  OnlyCom16() : WindowTest({"ttyS3"}) {}
};

TEST_F(OnlyCom16, IsTheHighestNameThatCanBeListed) {
  CreateWindow();
  EXPECT_EQ(PortListText(widgetset_), ",COM16");
  Advance(600);
  ExpectPortsFound({"COM16"});
}

class NoPort : public WindowTest {
 protected:
  NoPort() : WindowTest({}) {}
};

TEST_F(NoPort, LeavesTheListEmptyAndThePortControlsOffWithoutAMessage) {
  CreateWindow();
  EXPECT_EQ(PortListText(widgetset_), "");
  Advance(600);
  EXPECT_TRUE(UI(Form1->cbxPorts).Items().empty());
  EXPECT_EQ(Form1->cbxPorts->ItemIndex(), -1);
  for (const TControl* off : std::initializer_list<const TControl*>{
           Form1->cbxPorts, Form1->Button1, Form1->Button2, Form1->edtPrefix, Form1->edtPostfix}) {
    EXPECT_FALSE(Enabled(off)) << off->Name;
  }
  EXPECT_TRUE(Enabled(Form1->edtDelay));
  EXPECT_TRUE(Enabled(Form1->CheckBox1));
  EXPECT_EQ(Form1->Label3->Text(), "");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(ComThread, nullptr);
}

// Holds the port scan back: the scan looks up the kernel's console before
// it opens a device, and here that lookup reads a FIFO, which blocks until
// the test lets a writer through.
class HeldScan : public WindowTest {
 protected:
  HeldScan() : WindowTest({"ttyACM0"}) {
    std::filesystem::create_directories(classes_ + "/console");
    ::mkfifo((classes_ + "/console/active").c_str(), 0600);
    serial::posix::Paths paths = devices_.paths();
    paths.tty_class = classes_;
    devices_.SetPaths(paths);
  }
  ~HeldScan() override {
    if (!stopped_) {  // the test ended early: let the scan finish first
      Release();
      if (ComThread) {
        widgetset_.WaitUntil([] { return ComThread->Finished(); }, std::chrono::seconds(10));
      }
      StopReleasing();
    }
    std::filesystem::remove_all(classes_);
  }

  // Lets every later console lookup through.
  void Release() {
    if (releaser_.joinable()) return;
    releaser_ = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        const int fd = ::open((classes_ + "/console/active").c_str(), O_WRONLY);
        if (fd >= 0) ::close(fd);
      }
    });
  }
  void StopReleasing() {
    releaser_.request_stop();
    // The releaser may wait in open() for a reader that never comes.
    const int unblock = ::open((classes_ + "/console/active").c_str(), O_RDONLY | O_NONBLOCK);
    releaser_.join();
    if (unblock >= 0) ::close(unblock);
    stopped_ = true;
  }

  std::string classes_ = devices_.path() + "-classes";
  std::jthread releaser_;
  bool stopped_ = false;
};

TEST_F(HeldScan, StatusShowsFromTheFirstPollUntilTheScanIsOver) {
  CreateWindow();
  EXPECT_EQ(Form1->Label3->Text(), "");
  EXPECT_FALSE(Enabled(Form1->cbxPorts));
  Advance(599);
  EXPECT_EQ(Form1->Label3->Text(), "");
  Advance(1);
  EXPECT_EQ(Form1->Label3->Text(), "Читаем порты....");
  EXPECT_TRUE(Form1->Timer1->Enabled());
  EXPECT_FALSE(Enabled(Form1->cbxPorts));
  EXPECT_FALSE(Enabled(Form1->Button1));
  // The fields can be edited while the scan runs.
  EXPECT_TRUE(UI(Form1->edtPrefix).UserType("p"));
  EXPECT_TRUE(UI(Form1->CheckBox1).UserToggle());
  Advance(600);
  EXPECT_EQ(Form1->Label3->Text(), "Читаем порты....");

  Release();
  EXPECT_EQ(PortListText(widgetset_), ",COM1");
  StopReleasing();
  Advance(600);
  ExpectPortsFound({"COM1"});
}

}  // namespace
}  // namespace window_test
