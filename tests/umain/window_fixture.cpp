/*
 * Brings the window up, works it and takes it down for each test. CreateWindow starts the port
 * scan and FinishDiscovery sees it through; after that the helpers type, click and send bytes.
 * ComThread and Form1 are globals of the program, so the destructor leaves both null for the next
 * test.
 */
#include "tests/umain/window_fixture.h"

namespace window_test {

using namespace std::chrono_literals;

WindowTest::WindowTest(const std::vector<std::string>& devices)
    : devices_(devices), app_(lcl::CreateWidgetset()), widgetset_(lcl::headless::Current()) {
  ClearKeys();
}

WindowTest::~WindowTest() {
  // The port scan may still be probing; it must be over before the ports
  // and the application go away.
  if (ComThread) {
    EXPECT_TRUE(widgetset_.WaitUntil([] { return ComThread->Finished(); }, 10s));
    ComThread.reset();
  }
  Form1 = nullptr;
}

void WindowTest::CreateWindow() {
  app_.CreateForm(Form1);
}

void WindowTest::FinishDiscovery() {
  // The scan runs in real time but the timers on a virtual clock, so the thread is waited for
  // before the clock moves. The poll then releases ComThread, which the last check confirms.
  ASSERT_TRUE(widgetset_.WaitUntil([] { return ComThread && ComThread->Terminated(); }, 10s));
  Advance(600);
  ASSERT_EQ(ComThread, nullptr);
}

void WindowTest::StartWithOpenPort(const std::string& pause) {
  CreateWindow();
  FinishDiscovery();
  Type(Form1->edtDelay, pause);
  Click(Form1->Button1);
  ASSERT_TRUE(Form1->ComPort->Connected());
  ASSERT_TRUE(Boxes().empty());
}

void WindowTest::Type(TControl* edit, const std::string& text) {
  ASSERT_TRUE(UI(edit).UserType(text)) << edit->Name << " is disabled";
}

void WindowTest::Click(TControl* button) {
  ASSERT_TRUE(UI(button).UserClick()) << button->Name << " is disabled";
}

void WindowTest::Receive(std::string_view bytes, const std::string& expected_lookups,
                         const std::string& device_name) {
  devices_[device_name].Write(bytes);
  // The wait ends on length alone, counting all bytes since ClearKeys: "<123><4" needs 7, of which
  // "<123>" may be there already. Wrong text of that length fails in the comparison.
  EXPECT_TRUE(widgetset_.WaitUntil([&] { return Typed().size() >= expected_lookups.size(); }));
  EXPECT_EQ(Typed(), expected_lookups);
}

}  // namespace window_test
