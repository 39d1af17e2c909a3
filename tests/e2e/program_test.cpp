// The built program from the outside: its window on an X server, a scan on
// its port typed into another window, and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "serial/backend.h"
#include "serial/device.h"
#include "tests/support/key_recorder.h"
#include "tests/support/xkb_control.h"
#include "tools/demo/line_flood.h"
#include "tools/demo/session.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kOutput = COMWEDGE_E2E_OUTPUT;

std::string ThisTestName() {
  std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  // A case of a table is named "test/case".
  std::replace(name.begin(), name.end(), '/', '-');
  return name;
}

// The program's stdout and stderr, kept per test next to the test program.
std::string FreshLog() {
  const fs::path log = kOutput / (ThisTestName() + ".log");
  fs::remove(log);
  return log.string();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

demo::SessionSettings Settings(std::vector<std::string> xvfb_arguments = {}) {
  return {.program = COMWEDGE_E2E_PROGRAM,
          .port_folder = COMWEDGE_E2E_PORT_FOLDER,
          .log = FreshLog(),
          .xvfb_arguments = std::move(xvfb_arguments)};
}

TEST(ProgramTest, ShowsItsFixedSizeWindowWithItsCaption) {
  demo::Session session(Settings());
  const demo::WindowId window = session.MainWindow();

  const demo::Geometry geometry = session.Screen().GeometryOf(window);
  EXPECT_EQ(geometry.width, 641);
  EXPECT_EQ(geometry.height, 118);
  // Equal smallest and largest sizes: the window cannot be resized or
  // maximised.
  const demo::SizeLimits limits = session.Screen().SizeLimitsOf(window);
  EXPECT_EQ(limits.min_width, 641);
  EXPECT_EQ(limits.min_height, 118);
  EXPECT_EQ(limits.max_width, 641);
  EXPECT_EQ(limits.max_height, 118);

  session.Screen().AskToClose(window);
  EXPECT_EQ(session.Program().WaitForExit(20s), 0);
}

// The window is wholly on the screen, at its designed place where that fits
// and moved the least distance otherwise (no window manager: no frame).
TEST(ProgramTest, OpensWhollyOnScreensOfEverySize) {
  struct Case {
    const char* screen;
    int width, height;
    int x, y;
  } const cases[] = {
      {"1280x1024x24", 1280, 1024, 488, 174},
      {"1024x768x24", 1024, 768, 1024 - 641, 174},
      {"800x600x24", 800, 600, 800 - 641, 174},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    demo::SessionSettings settings = Settings();
    settings.screen = c.screen;
    demo::Session session(settings);
    const demo::WindowId window = session.MainWindow();
    const demo::Geometry geometry = session.Screen().GeometryOf(window);
    EXPECT_EQ(geometry.x, c.x);
    EXPECT_EQ(geometry.y, c.y);
    EXPECT_EQ(geometry.width, 641);
    EXPECT_EQ(geometry.height, 118);
    EXPECT_LE(geometry.x + geometry.width, c.width);
    EXPECT_LE(geometry.y + geometry.height, c.height);
    session.Screen().AskToClose(window);
    EXPECT_EQ(session.Program().WaitForExit(20s), 0);
  }
}

// A user's whole session: prefix and postfix typed into the window, the
// port opened with the mouse, a scan typed into another window, the window
// closed with the port still open.
TEST(ProgramTest, TypesAScanFramedByPrefixAndPostfixAndLetsGoOfThePortWhenClosed) {
  demo::Session session(Settings());
  const demo::WindowId window = session.MainWindow();
  // Typing into the fields while the scan ends would race with the poll
  // that disables and enables them.
  ASSERT_NO_THROW(session.WaitForPortScan());
  ASSERT_NO_THROW(session.OpenWithPrefixAndPostfix("Pre[", "]End"));
  EXPECT_TRUE(demo::PortIsHeld(session.Com1Device()));

  test_support::KeyRecorder recorder(session.DisplayName());
  const auto sent = std::chrono::steady_clock::now();
  session.Com1Line().Write("4006381333931\r\n");
  // The line feed is typed as Ctrl+Return, which reads as a carriage return.
  const std::string expected = "Pre[4006381333931\r\r]End";
  EXPECT_EQ(recorder.WaitForTextEnding("]End", 15s), expected);
  // The postfix waits for the pause (1000 ms), which starts only after the
  // scan was sent: a lower bound that no slowness can break.
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 1000ms);

  // By now the window has long been redrawn with the port open.
  const fs::path picture = kOutput / "e2e-window.png";
  fs::remove(picture);
  ASSERT_NO_THROW(session.Screen().SavePng(window, picture.string()));
  EXPECT_GT(fs::file_size(picture), 0u);

  session.Screen().AskToClose(window);
  EXPECT_EQ(session.Program().WaitForExit(20s), 0);

  // The next opener finds the port free: no lock, no exclusive flag left on
  // the tty (which would shut out anyone but root), and an opening as the
  // program's own component does it succeeds.
  EXPECT_FALSE(demo::PortIsHeld(session.Com1Device()));
  EXPECT_FALSE(demo::PortIsExclusive(session.Com1Device()));
  EXPECT_NO_THROW(serial::BackendInUse()->MakeOpener()->Open("COM1"));
}

TEST(ProgramTest, SaysOnStderrThatThereIsNoDisplayAndEnds) {
  const std::string log = FreshLog();
  demo::ChildProcess program({COMWEDGE_E2E_PROGRAM}, {"DISPLAY", "WAYLAND_DISPLAY"}, log);
  EXPECT_EQ(program.WaitForExit(20s), 1);
  EXPECT_NE(ReadFile(log).find("Cannot open display"), std::string::npos) << ReadFile(log);
}

// Without XTEST nothing could be typed; the user hears of it at start, in
// the error box of the default exception handling, and can still go on.
TEST(ProgramTest, ShowsAtStartThatItCannotTypeWithoutXTest) {
  demo::Session session(Settings({"-extension", "XTEST"}));
  // Message boxes carry the program file's name as caption.
  const std::string title = fs::path(COMWEDGE_E2E_PROGRAM).filename().string();
  const demo::WindowId box = session.Screen().WaitForWindow(title, 20s);
  ASSERT_NE(box, 0u) << "no error box";
  EXPECT_FALSE(session.Screen().HasWindow(demo::kCaption)) << "the window came before the box";
  const fs::path picture = kOutput / "e2e-no-xtest-box.png";
  fs::remove(picture);
  EXPECT_NO_THROW(session.Screen().SavePng(box, picture.string()));

  // Closing the box without a choice is Cancel, as on Windows: the program
  // ends at once, without showing its window.
  session.Screen().AskToClose(box);
  EXPECT_EQ(session.Program().WaitForExit(20s), 0);
  EXPECT_FALSE(session.Screen().HasWindow(demo::kCaption));
}

// Another X client destroys the window while the port is open: the
// program ends as when the window is closed, letting go of the port.
TEST(ProgramTest, EndsAsClosedWhenAnotherClientDestroysItsWindow) {
  demo::Session session(Settings());
  const demo::WindowId window = session.MainWindow();
  ASSERT_NO_THROW(session.WaitForPortScan());
  ASSERT_NO_THROW(session.OpenWithPrefixAndPostfix("", ""));
  const fs::path lock = fs::path(COMWEDGE_E2E_PORT_FOLDER) / "LCK..ttyACM0";
  EXPECT_TRUE(fs::exists(lock));

  session.Screen().Destroy(window);
  EXPECT_EQ(session.Program().WaitForExit(20s), 0);
  // Closed, not merely ended: its lock file is gone and the tty (which
  // outlives the program here) is no longer exclusive.
  EXPECT_FALSE(fs::exists(lock));
  EXPECT_FALSE(demo::PortIsExclusive(session.Com1Device()));
}

// On a Russian desk Latin letters are typed through the keymap's Latin
// group; closing the window in the middle of such a text leaves the user's
// group, and Caps Lock, as they were.
TEST(ProgramTest, LeavesTheUsersGroupAndCapsLockWhenClosedMidText) {
  demo::Session session(Settings());
  const demo::WindowId window = session.MainWindow();
  ASSERT_NO_THROW(session.WaitForPortScan());
  ASSERT_NO_THROW(session.OpenWithPrefixAndPostfix("", ""));
  test_support::SetXkbLayouts(session.DisplayName(), "ru,us");
  test_support::SetCapsLock(session.DisplayName(), true);
  test_support::KeyRecorder recorder(session.DisplayName());
  demo::LineFlood flood(session.Com1Line(), demo::RandomLetters(2'000'000, false));
  // 10,000 letters typed first, then the window closes while more come.
  ASSERT_TRUE(recorder.WaitForKeyEvents(20'000, 120s)) << recorder.KeyEvents();
  session.Screen().AskToClose(window);
  EXPECT_EQ(session.Program().WaitForExit(20s), 0);

  EXPECT_EQ(test_support::LockedXkbGroup(session.DisplayName()), 0u) << "Russian, as chosen";
  EXPECT_TRUE(test_support::CapsLockOn(session.DisplayName()));
  const std::string typed = recorder.Text();
  EXPECT_EQ(typed, flood.Text().substr(0, typed.size())) << "lost, changed or reordered";
}

// Upper-case text (Shift around every letter) arriving far faster than it
// can be typed, and the user stops it: with "Закрыть", or by closing the
// window. The request is served between two received chunks, not after the
// flood; nothing that arrives after it is typed, and what was typed is the
// start of the stream, in order.
struct StopCase {
  const char* name;
  bool close_window;  // else "Закрыть"
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class FloodTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(FloodTest, StopsTypingAnUpperCaseFloodWhenAsked) {
  demo::Session session(Settings());
  const demo::WindowId window = session.MainWindow();
  ASSERT_NO_THROW(session.WaitForPortScan());
  ASSERT_NO_THROW(session.OpenWithPrefixAndPostfix("", ""));
  test_support::KeyRecorder recorder(session.DisplayName());
  // Far more than can be typed while the test runs: the flood goes on
  // after the request.
  demo::LineFlood flood(session.Com1Line(), demo::RandomLetters(5'000'000, true));
  // 100,000 letters (four key events each) typed first.
  ASSERT_TRUE(recorder.WaitForKeyEvents(400'000, 120s)) << recorder.KeyEvents();

  if (GetParam().close_window) {
    session.Screen().AskToClose(window);
  } else {
    session.Screen().Click(window, demo::kCloseButton.x, demo::kCloseButton.y);
  }
  // The limit only guards against a hang: the request has to get through
  // while the stream still comes.
  const auto limit = std::chrono::steady_clock::now() + 60s;
  while (demo::PortIsHeld(session.Com1Device()) && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_FALSE(demo::PortIsHeld(session.Com1Device())) << "the port is still open";
  if (GetParam().close_window) {
    EXPECT_EQ(session.Program().WaitForExit(20s), 0);
  }

  // What was handed to the server before the close still arrives; then
  // nothing more, although the line keeps sending.
  size_t events = recorder.KeyEvents();
  for (size_t before = events + 1; before != events;) {
    before = events;
    std::this_thread::sleep_for(500ms);
    events = recorder.KeyEvents();
  }
  const size_t sent = flood.Sent();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(recorder.KeyEvents(), events);
  const std::string typed = recorder.Text();
  EXPECT_LT(typed.size(), sent);
  EXPECT_EQ(typed, flood.Text().substr(0, typed.size())) << "lost, doubled or reordered";
}

INSTANTIATE_TEST_SUITE_P(Requests, FloodTest,
                         ::testing::Values(StopCase{"CloseButton", false},
                                           StopCase{"WindowClose", true}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
