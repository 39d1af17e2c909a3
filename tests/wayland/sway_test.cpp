// The program on sway, a wlroots compositor: its window on Wayland with no X
// display, driven by keyboard only, and its scans typed through the virtual
// keyboard into a GTK entry and into Chromium, on the seat layouts users
// have. One compositor, one program and one of each client serve every case,
// in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <memory>
#include <thread>

#include "tests/keyboard/layout_payloads.h"
#include "tests/serial/pty_folder.h"
#include "tests/wayland/client_kit.h"
#include "tests/wayland/line_reader.h"
#include "tests/wayland/payload_scans.h"
#include "tests/wayland/program_window.h"
#include "tests/wayland/sway_compositor.h"
#include "tests/wayland/user_keyboard.h"
#include "tools/demo/child_process.h"
#include "tools/demo/folder_link.h"
#include "tools/demo/port_watch.h"

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

constexpr char kCaption[] = "Режим клавиатуры COM сканера";
constexpr char kPrefix[] = "Скан: ";
constexpr char kEntryTitle[] = "gtk-entry";
constexpr char kChromiumTitle[] = "chromium-entry";
const std::string kOutput = COMWEDGE_WAYLAND_OUTPUT;

// Everything the cases share, made before the first and ended after the
// last: the program ends first, then the clients, the ports and sway.
class Desktop {
 public:
  Desktop()
      : ports_({"ttyACM0"}, /*hold_ports=*/false),
        link_(COMWEDGE_WAYLAND_PORT_FOLDER, ports_.path()),
        com1_(std::string(COMWEDGE_WAYLAND_PORT_FOLDER) + "/ttyACM0"),
        com1_activity_(com1_),
        entry_({GTK_ENTRY_LINES, kEntryTitle}, sway_.ClientEnvironment(),
               FreshLog(kOutput, "gtk-entry.log")),
        chromium_(ChromiumOnWayland(sway_.Folder() + "/chromium", CHROMIUM_ENTRY_PAGE),
                  sway_.ClientEnvironment(), FreshLog(kOutput, "chromium.log")),
        program_({COMWEDGE_WAYLAND_PROGRAM}, sway_.ClientEnvironment(),
                 FreshLog(kOutput, "comwedge.log")),
        entry_lines_(kOutput + "/gtk-entry.log"),
        chromium_lines_(kOutput + "/chromium.log") {
    UseEnvironment(sway_.ClientEnvironment());
    user_ = std::make_unique<UserKeyboard>();
  }
  ~Desktop() {
    user_.reset();
    kill(-chromium_.Pid(), SIGKILL);  // its helpers too
  }

  SwayCompositor& Sway() { return sway_; }
  UserKeyboard& User() { return *user_; }
  serial_test::FakeLine& Com1() { return ports_["ttyACM0"]; }
  const std::string& Com1Device() const { return com1_; }
  demo::DeviceActivity& Com1Activity() { return com1_activity_; }
  demo::ChildProcess& Program() { return program_; }
  LineReader& EntryLines() { return entry_lines_; }
  LineReader& ChromiumLines() { return chromium_lines_; }

 private:
  SwayCompositor sway_;
  serial_test::PtyFolder ports_;
  demo::FolderLink link_;
  std::string com1_;
  demo::DeviceActivity com1_activity_;
  demo::ChildProcess entry_;
  demo::ChildProcess chromium_;
  demo::ChildProcess program_;
  LineReader entry_lines_;
  LineReader chromium_lines_;
  std::unique_ptr<UserKeyboard> user_;
};

class SwayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { desktop_ = std::make_unique<Desktop>(); }
  static void TearDownTestSuite() { desktop_.reset(); }

  static bool WaitForPort(bool held) {
    return wayland_test::WaitForPort(desktop_->Program(), desktop_->Com1Device(), held);
  }

  static std::unique_ptr<Desktop> desktop_;
};
std::unique_ptr<Desktop> SwayTest::desktop_;

// The focus starts in the prefix field (the first control enabled when the
// window is shown, kept there across the port scan). Buttons are pressed
// with Return: on sway GTK's buttons ignore Space (wtype's too).
TEST_F(SwayTest, WindowRunsOnWaylandAndOpensThePortByKeyboardOnly) {
  SwayCompositor& sway = desktop_->Sway();
  ASSERT_TRUE(sway.WaitForWindow(kCaption, 20s));
  // sway gives the focus to every new window: the clients must be there
  // before the user starts typing into the program's window.
  ASSERT_TRUE(sway.WaitForWindow(kEntryTitle, 20s));
  ASSERT_TRUE(sway.WaitForWindow(kChromiumTitle, 30s));
  // A native Wayland window: the program had no X display to go to.
  const std::string tree = sway.Message({"-t", "get_tree"});
  const size_t window = tree.find(std::string("\"name\": \"") + kCaption + "\"");
  ASSERT_NE(window, std::string::npos);
  EXPECT_NE(tree.find("\"shell\": \"xdg_shell\"", window), std::string::npos);
  ASSERT_TRUE(desktop_->Com1Activity().WaitForOpenedThenQuiet(1500ms, 30s))
      << "the port scan did not open COM1, or did not end";

  sway.Focus(kCaption);
  UserKeyboard& user = desktop_->User();
  user.Type(kPrefix);
  OpenPortByKeyboard(user, "100");  // short scans: the postfix timer ends each soon
  EXPECT_TRUE(WaitForPort(true)) << "the port did not open";
}

// Every payload typed whole into each client on each seat layout: the
// virtual keyboard's own keymap decides, not the seat's. The first line is
// the program's first text: its first key must not be lost.
TEST_F(SwayTest, TypesEveryPayloadExactlyIntoAGtkEntryAndChromiumOnEverySeatLayout) {
  ASSERT_TRUE(demo::ProcessHasOpen(desktop_->Program().Pid(), desktop_->Com1Device()))
      << "needs the port the first case opened";
  SwayCompositor& sway = desktop_->Sway();
  const TypedClient clients[] = {{kEntryTitle, desktop_->EntryLines(), false},
                                 {kChromiumTitle, desktop_->ChromiumLines(), true}};
  for (const char* layouts : {"us", "de", "ru,us"}) {
    SCOPED_TRACE(layouts);
    sway.SetLayouts(layouts);
    for (const TypedClient& client : clients) {
      sway.Focus(client.title);
      std::this_thread::sleep_for(300ms);
      ExpectEveryPayload(desktop_->Com1(), client, [](const keyboard_test::Payload& payload) {
        return kPrefix + payload.expected.substr(payload.prefix.size());
      });
      if (HasFatalFailure()) return;
    }
  }
}

// From "Открыть", now disabled: Tab goes to the first control, the port
// list, and on to "Закрыть".
TEST_F(SwayTest, ClosesThePortByKeyboardOnly) {
  ASSERT_TRUE(demo::ProcessHasOpen(desktop_->Program().Pid(), desktop_->Com1Device()));
  desktop_->Sway().Focus(kCaption);
  std::this_thread::sleep_for(300ms);
  ClosePortByKeyboard(desktop_->User());
  EXPECT_TRUE(WaitForPort(false)) << "the port did not close";
}

}  // namespace
}  // namespace wayland_test
