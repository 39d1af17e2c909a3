// The program on KWin (KDE Plasma), which offers no virtual keyboard: its
// window on Wayland with no X display, and its scans typed through the
// remote-desktop portal into a GTK entry and Chromium on the layouts users
// have. Where the active layout lacks a character, or KDE's portal would
// pick a key that types another one there, the character is left out:
// never a wrong one.
// The portal session lives exactly while the port is open. One compositor,
// one program and one of each client serve every case, in order.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "tests/keyboard/layout_payloads.h"
#include "tests/serial/pty_folder.h"
#include "tests/wayland/client_kit.h"
#include "tests/wayland/kwin_compositor.h"
#include "tests/wayland/line_reader.h"
#include "tests/wayland/payload_scans.h"
#include "tests/wayland/portal_user.h"
#include "tools/demo/child_process.h"
#include "tools/demo/folder_link.h"
#include "tools/demo/port_watch.h"

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

constexpr char kCaption[] = "Режим клавиатуры COM сканера";
constexpr char kEntryTitle[] = "gtk-entry";
constexpr char kChromiumTitle[] = "chromium-entry";
const std::string kOutput = COMWEDGE_WAYLAND_OUTPUT;

// Everything the cases share: the program ends first, then the entry, the
// ports and KWin with its bus and portals.
class Desktop {
 public:
  Desktop()
      : kwin_("us"),
        ports_({"ttyACM0"}, /*hold_ports=*/false),
        link_(COMWEDGE_WAYLAND_PORT_FOLDER, ports_.path()),
        com1_(std::string(COMWEDGE_WAYLAND_PORT_FOLDER) + "/ttyACM0"),
        com1_activity_(com1_),
        user_(kwin_.BusAddress()),
        entry_({GTK_ENTRY_LINES, kEntryTitle}, kwin_.ClientEnvironment(),
               FreshLog(kOutput, "kwin-gtk-entry.log")),
        chromium_(ChromiumOnWayland(kwin_.Folder() + "/chromium", CHROMIUM_ENTRY_PAGE),
                  kwin_.ClientEnvironment(), FreshLog(kOutput, "kwin-chromium.log")),
        program_({COMWEDGE_WAYLAND_PROGRAM}, kwin_.ClientEnvironment(),
                 FreshLog(kOutput, "kwin-comwedge.log")),
        entry_lines_(kOutput + "/kwin-gtk-entry.log"),
        chromium_lines_(kOutput + "/kwin-chromium.log") {}
  ~Desktop() { kill(-chromium_.Pid(), SIGKILL); }  // its helpers too

  KwinCompositor& Kwin() { return kwin_; }
  PortalUser& User() { return user_; }
  serial_test::FakeLine& Com1() { return ports_["ttyACM0"]; }
  const std::string& Com1Device() const { return com1_; }
  demo::DeviceActivity& Com1Activity() { return com1_activity_; }
  demo::ChildProcess& Program() { return program_; }
  LineReader& EntryLines() { return entry_lines_; }
  LineReader& ChromiumLines() { return chromium_lines_; }

  // The portal sessions of others than the test's own user.
  size_t ProgramSessions() const {
    const std::vector<std::string> all = kwin_.PortalSessions();
    return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const std::string& path) {
      return path.find("/" + user_.SenderPart() + "/") == std::string::npos;
    }));
  }

 private:
  KwinCompositor kwin_;
  serial_test::PtyFolder ports_;
  demo::FolderLink link_;
  std::string com1_;
  demo::DeviceActivity com1_activity_;
  PortalUser user_;
  demo::ChildProcess entry_;
  demo::ChildProcess chromium_;
  demo::ChildProcess program_;
  LineReader entry_lines_;
  LineReader chromium_lines_;
};

class KwinTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (KwinCompositor::Installed()) desktop_ = std::make_unique<Desktop>();
  }
  static void TearDownTestSuite() { desktop_.reset(); }
  void SetUp() override {
    if (!desktop_) GTEST_SKIP() << "kwin_wayland or the KDE desktop portal is not installed";
  }

  static bool WaitForPort(bool held) {
    return wayland_test::WaitForPort(desktop_->Program(), desktop_->Com1Device(), held);
  }

  static bool WaitForProgramSessions(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
      if (desktop_->ProgramSessions() == count) return true;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  // One scan, and the line the entry got for it.
  static std::optional<std::string> Scan(const std::string& bytes) {
    desktop_->Com1().Write(bytes + "\r");
    std::optional<std::string> line = desktop_->EntryLines().Next("typed:", 10s);
    std::this_thread::sleep_for(300ms);  // the scan's pause runs out
    return line;
  }

  static std::unique_ptr<Desktop> desktop_;
};
std::unique_ptr<Desktop> KwinTest::desktop_;

// The focus starts in the prefix field.
TEST_F(KwinTest, OpensThePortByKeyboardAndOnlyThenHasAPortalSession) {
  ASSERT_TRUE(desktop_->Com1Activity().WaitForOpenedThenQuiet(1500ms, 30s))
      << "the port scan did not open COM1, or did not end";
  // Every window is there before the user starts typing into the
  // program's: a new one takes the focus.
  ASSERT_TRUE(desktop_->Kwin().WaitForWindow(kCaption, 20s));
  ASSERT_TRUE(desktop_->Kwin().WaitForWindow(kEntryTitle, 20s));
  ASSERT_TRUE(desktop_->Kwin().WaitForWindow(kChromiumTitle, 30s));
  // A closed port holds no session, and has asked the desktop for none.
  EXPECT_EQ(desktop_->ProgramSessions(), 0u);

  desktop_->Kwin().Focus(kCaption);
  PortalUser& user = desktop_->User();
  OpenPortByKeyboard(user, "100");  // short scans: the postfix timer ends each soon
  ASSERT_TRUE(WaitForPort(true)) << "the port did not open";
  EXPECT_TRUE(WaitForProgramSessions(1)) << "no portal session for the open port";
}

// The payloads on us, whose characters it has on its typing keys: every
// line exact, in a GTK entry and in Chromium. The first is the session's
// first text.
TEST_F(KwinTest, TypesEveryPayloadExactlyOnUsIntoAGtkEntryAndChromium) {
  ASSERT_TRUE(demo::ProcessHasOpen(desktop_->Program().Pid(), desktop_->Com1Device()))
      << "needs the port the first case opened";
  const TypedClient clients[] = {{kEntryTitle, desktop_->EntryLines(), false},
                                 {kChromiumTitle, desktop_->ChromiumLines(), true}};
  for (const TypedClient& client : clients) {
    desktop_->Kwin().Focus(client.title);
    std::this_thread::sleep_for(300ms);
    ExpectEveryPayload(desktop_->Com1(), client, [](const keyboard_test::Payload& payload) {
      // us has `€` only on a key of its own, outside the typing block.
      std::string expected = payload.expected.substr(payload.prefix.size());
      for (size_t euro; (euro = expected.find("€")) != std::string::npos;) {
        expected.erase(euro, std::string("€").size());
      }
      return expected;
    });
    if (HasFatalFailure()) return;
  }
}

// Layout lists where KDE's portal would type another character, or finds
// none: those characters are left out, the others arrive in order.
TEST_F(KwinTest, LeavesOutWhatTheActiveLayoutWouldTypeWrongAndTypesTheRest) {
  ASSERT_TRUE(demo::ProcessHasOpen(desktop_->Program().Pid(), desktop_->Com1Device()));
  struct LayoutCase {
    const char* layouts;
    unsigned active;
    std::string bytes;  // Windows-1252
    std::string expected;
  };
  const LayoutCase cases[] = {
      // y and z swap places between de and us.
      {"de,us", 0, "xyzXYZ", "xyzXYZ"},
      {"de,us", 1, "xyzXYZ", "xX"},
      {"us,de", 0, "xyzXYZ", "xyzXYZ"},
      {"us,de", 1, "xyzXYZ", "xX"},
      // A Russian desk: Latin letters are on no key the portal uses.
      {"ru,us", 0, "abc-123/4.5", "-123/4.5"},
      // On us the portal's keys for `/` and `.` on ru type `|` and `/`.
      {"ru,us", 1, "abc-123/4.5", "-12345"},
      {"us,ru", 1, "abc-123", "-123"},
      {"us,ru", 0, "abc-123", "abc-123"},
      {"ru,us", 0, "4006381333931", "4006381333931"},
      // A character on no layout of the list, and on one.
      {"us", 0, "a\xe4o\xdf", "ao"},
      {"de", 0, "a\xe4o\xdf", "a\xc3\xa4o\xc3\x9f"},
  };
  desktop_->Kwin().Focus(kEntryTitle);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(std::string(c.layouts) + " active " + std::to_string(c.active) + " " + c.bytes);
    desktop_->Kwin().SetLayouts(c.layouts, c.active);
    std::this_thread::sleep_for(300ms);
    const std::optional<std::string> line = Scan(c.bytes);
    ASSERT_TRUE(line) << "nothing arrived";
    EXPECT_EQ(*line, c.expected);
  }
  desktop_->Kwin().SetLayouts("us", 0);
}

// From "Открыть", now disabled: Tab goes to the port list and on to
// "Закрыть". The session ends with the port.
TEST_F(KwinTest, ClosesThePortByKeyboardAndItsSessionWithIt) {
  ASSERT_TRUE(demo::ProcessHasOpen(desktop_->Program().Pid(), desktop_->Com1Device()));
  desktop_->Kwin().Focus(kCaption);
  std::this_thread::sleep_for(300ms);
  ClosePortByKeyboard(desktop_->User());
  ASSERT_TRUE(WaitForPort(false)) << "the port did not close";
  EXPECT_TRUE(WaitForProgramSessions(0)) << "the portal session outlived the port";
  // Scans while the port is closed reach nobody, and open no session.
  desktop_->Com1().Write("123\r");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(desktop_->ProgramSessions(), 0u);
}

}  // namespace
}  // namespace wayland_test
