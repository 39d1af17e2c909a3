// The program on sway, a wlroots compositor: its window on Wayland with no X
// display, driven by keyboard only, and its scans typed through the virtual
// keyboard into a GTK entry and into Chromium, on the seat layouts users
// have. One compositor, one program and one of each client serve every case,
// in order.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "tests/wayland/program_desktop.h"
#include "tests/wayland/sway_compositor.h"

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

constexpr char kPrefix[] = "Скан: ";

class SwayTest : public ProgramDesktopTest {
 protected:
  static void SetUpTestSuite() {
    desktop_ = std::make_unique<ProgramDesktop>(
        std::make_unique<SwayCompositor>(),
        ProgramDesktopFiles{COMWEDGE_WAYLAND_PROGRAM, COMWEDGE_WAYLAND_PORT_FOLDER, GTK_ENTRY_LINES,
                            CHROMIUM_ENTRY_PAGE, COMWEDGE_WAYLAND_OUTPUT},
        "");
  }

  static SwayCompositor& Sway() { return static_cast<SwayCompositor&>(desktop_->Desk()); }
};

// The focus starts in the prefix field (the first control enabled when the
// window is shown, kept there across the port scan). Buttons are pressed
// with Return: on sway GTK's buttons ignore Space (wtype's too).
TEST_F(SwayTest, WindowRunsOnWaylandAndOpensThePortByKeyboardOnly) {
  SwayCompositor& sway = Sway();
  ASSERT_TRUE(sway.WaitForWindow(kCaption, 20s));
  // sway gives the focus to every new window: the clients must be there
  // before the user starts typing into the program's window.
  ASSERT_TRUE(sway.WaitForWindow(kEntryTitle, 20s));
  if (desktop_->HasChromium()) ASSERT_TRUE(sway.WaitForWindow(kChromiumTitle, 30s));
  // A native Wayland window: the program had no X display to go to.
  const std::string tree = sway.Message({"-t", "get_tree"});
  const size_t window = tree.find(std::string("\"name\": \"") + kCaption + "\"");
  ASSERT_NE(window, std::string::npos);
  EXPECT_NE(tree.find("\"shell\": \"xdg_shell\"", window), std::string::npos);
  ASSERT_TRUE(desktop_->AtPort().Com1Activity().WaitForOpenedThenQuiet(1500ms, 30s))
      << "the port scan did not open COM1, or did not end";

  sway.Focus(kCaption);
  DesktopKeyboard& user = desktop_->User();
  user.Type(kPrefix);
  OpenPortByKeyboard(user, "100");  // short scans: the postfix timer ends each soon
  EXPECT_TRUE(WaitForPort(true)) << "the port did not open";
}

// Every payload typed whole into each client on each seat layout: the
// virtual keyboard's own keymap decides, not the seat's. The first line is
// the program's first text: its first key must not be lost.
TEST_F(SwayTest, TypesEveryPayloadExactlyIntoAGtkEntryAndChromiumOnEverySeatLayout) {
  ASSERT_TRUE(PortHeld()) << "needs the port the first case opened";
  for (const char* layouts : {"us", "de", "ru,us"}) {
    SCOPED_TRACE(layouts);
    Sway().SetLayouts(layouts);
    for (const TypedClient& client : desktop_->Clients()) {
      ExpectEveryPayloadIn(client, [](const keyboard_test::Payload& payload) {
        return kPrefix + payload.expected.substr(payload.prefix.size());
      });
      if (HasFatalFailure()) return;
    }
  }
  if (!desktop_->HasChromium()) GTEST_SKIP() << NoChromium();
}

// From "Открыть", now disabled: Tab goes to the first control, the port
// list, and on to "Закрыть".
TEST_F(SwayTest, ClosesThePortByKeyboardOnly) {
  ASSERT_TRUE(PortHeld());
  Sway().Focus(kCaption);
  std::this_thread::sleep_for(300ms);
  ClosePortByKeyboard(desktop_->User());
  EXPECT_TRUE(WaitForPort(false)) << "the port did not close";
}

}  // namespace
}  // namespace wayland_test
