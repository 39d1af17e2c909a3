// The program on KWin (KDE Plasma), which offers no virtual keyboard: its
// window on Wayland with no X display, and its scans typed through the
// remote-desktop portal into a GTK entry and Chromium on the layouts users
// have. Where the active layout lacks a character, or KDE's portal would
// pick a key that types another one there, the character is left out:
// never a wrong one.
// The portal session lives exactly while the port is open. One compositor,
// one program and one of each client serve every case, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "tests/wayland/client_kit.h"
#include "tests/wayland/kwin_compositor.h"
#include "tests/wayland/line_reader.h"
#include "tests/wayland/portal_user.h"
#include "tests/wayland/program_desktop.h"

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

class KwinTest : public ProgramDesktopTest {
 protected:
  static void SetUpTestSuite() {
    if (!KwinCompositor::Installed()) return;
    desktop_ = std::make_unique<ProgramDesktop>(
        std::make_unique<KwinCompositor>("us"),
        ProgramDesktopFiles{COMWEDGE_WAYLAND_PROGRAM, COMWEDGE_WAYLAND_PORT_FOLDER, GTK_ENTRY_LINES,
                            CHROMIUM_ENTRY_PAGE, COMWEDGE_WAYLAND_OUTPUT},
        "kwin-");
  }
  void SetUp() override {
    if (!desktop_) GTEST_SKIP() << "kwin_wayland or the KDE desktop portal is not installed";
  }

  static KwinCompositor& Kwin() { return static_cast<KwinCompositor&>(desktop_->Desk()); }

  // The portal sessions of others than the test's own user.
  static size_t ProgramSessions() {
    const std::string user = static_cast<PortalUser&>(desktop_->User()).SenderPart();
    const std::vector<std::string> all = Kwin().PortalSessions();
    return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const std::string& path) {
      return path.find("/" + user + "/") == std::string::npos;
    }));
  }

  static bool WaitForProgramSessions(size_t count) {
    return WaitUntil([count] { return ProgramSessions() == count; }, 10s);
  }

  // One scan, and the line the entry got for it.
  static std::optional<std::string> Scan(const std::string& bytes) {
    desktop_->AtPort().Com1().Write(bytes + "\r");
    std::optional<std::string> line = desktop_->EntryLines().Next("typed:", 10s);
    std::this_thread::sleep_for(300ms);  // the scan's pause runs out
    return line;
  }
};

// The focus starts in the prefix field.
TEST_F(KwinTest, OpensThePortByKeyboardAndOnlyThenHasAPortalSession) {
  ASSERT_TRUE(desktop_->AtPort().Com1Activity().WaitForOpenedThenQuiet(1500ms, 30s))
      << "the port scan did not open COM1, or did not end";
  // Every window is there before the user starts typing into the
  // program's: a new one takes the focus.
  ASSERT_TRUE(Kwin().WaitForWindow(kCaption, 20s));
  ASSERT_TRUE(Kwin().WaitForWindow(kEntryTitle, 20s));
  if (desktop_->HasChromium()) ASSERT_TRUE(Kwin().WaitForWindow(kChromiumTitle, 30s));
  // A closed port holds no session, and has asked the desktop for none.
  EXPECT_EQ(ProgramSessions(), 0u);

  Kwin().Focus(kCaption);
  OpenPortByKeyboard(desktop_->User(), "100");  // short scans: the postfix timer ends each soon
  ASSERT_TRUE(WaitForPort(true)) << "the port did not open";
  EXPECT_TRUE(WaitForProgramSessions(1)) << "no portal session for the open port";
}

// The payloads on us, whose characters it has on its typing keys: every
// line exact, in a GTK entry and in Chromium. The first is the session's
// first text.
TEST_F(KwinTest, TypesEveryPayloadExactlyOnUsIntoAGtkEntryAndChromium) {
  ASSERT_TRUE(PortHeld()) << "needs the port the first case opened";
  for (const TypedClient& client : desktop_->Clients()) {
    ExpectEveryPayloadIn(client, [](const keyboard_test::Payload& payload) {
      // us has `€` only on a key of its own, outside the typing block.
      std::string expected = payload.expected.substr(payload.prefix.size());
      for (size_t euro; (euro = expected.find("€")) != std::string::npos;) {
        expected.erase(euro, std::string("€").size());
      }
      return expected;
    });
    if (HasFatalFailure()) return;
  }
  if (!desktop_->HasChromium()) GTEST_SKIP() << NoChromium();
}

// Layout lists where KDE's portal would type another character, or finds
// none: those characters are left out, the others arrive in order.
TEST_F(KwinTest, LeavesOutWhatTheActiveLayoutWouldTypeWrongAndTypesTheRest) {
  ASSERT_TRUE(PortHeld());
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
  Kwin().Focus(kEntryTitle);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(std::string(c.layouts) + " active " + std::to_string(c.active) + " " + c.bytes);
    Kwin().SetLayouts(c.layouts, c.active);
    std::this_thread::sleep_for(300ms);
    const std::optional<std::string> line = Scan(c.bytes);
    ASSERT_TRUE(line) << "nothing arrived";
    EXPECT_EQ(*line, c.expected);
  }
  Kwin().SetLayouts("us", 0);
}

// A portal that restarts or crashes sends no word of the sessions it
// ends: the program notices its going, asks for a new session (KDE asks no
// one) and types on. The new session's first key, which goes to the entry,
// is no modifier: Shift there would switch the layout with some layout
// options, or an input method's mode.
TEST_F(KwinTest, APortalThatRestartsIsNoticedAndTypingGoesOn) {
  ASSERT_TRUE(PortHeld());
  Kwin().SetLayouts("us", 0);
  Kwin().Focus(kEntryTitle);
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(Scan("111").value_or("(nothing)"), "111");
  LineReader modifiers(std::string(COMWEDGE_WAYLAND_OUTPUT) + "/kwin-gtk-entry.log");
  while (modifiers.Next("modifier:", 0ms)) {
  }
  Kwin().KillPortal();
  EXPECT_EQ(Scan("222").value_or("(nothing)"), "222");
  EXPECT_EQ(ProgramSessions(), 1u);
  const std::optional<std::string> modifier = modifiers.Next("modifier:", 0ms);
  EXPECT_FALSE(modifier) << *modifier << " reached the entry";
}

// From "Открыть", now disabled: Tab goes to the port list and on to
// "Закрыть". The session ends with the port.
TEST_F(KwinTest, ClosesThePortByKeyboardAndItsSessionWithIt) {
  ASSERT_TRUE(PortHeld());
  Kwin().Focus(kCaption);
  std::this_thread::sleep_for(300ms);
  ClosePortByKeyboard(desktop_->User());
  ASSERT_TRUE(WaitForPort(false)) << "the port did not close";
  EXPECT_TRUE(WaitForProgramSessions(0)) << "the portal session outlived the port";
  // Scans while the port is closed reach nobody, and open no session.
  desktop_->AtPort().Com1().Write("123\r");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(ProgramSessions(), 0u);
}

// The window closed while a stream is being typed: what the port handed
// over before the close arrives whole, and the session ends with no key
// held down: the user's next line arrives as typed. The stream fits the
// sender's queue, so the window stays responsive and closes at once (a
// window that does not answer KWin's ping after a close request is
// killed). The program is gone after this case.
TEST_F(KwinTest, ClosingTheWindowDuringAStreamTypesWhatWasHandedOver) {
  ASSERT_FALSE(PortHeld()) << "needs the port the case before closed";
  Kwin().Focus(kCaption);
  std::this_thread::sleep_for(300ms);
  // From "Закрыть", now disabled, to "Открыть" past the port list.
  desktop_->User().Tab(2);
  desktop_->User().Return();
  ASSERT_TRUE(WaitForPort(true)) << "the port did not open";
  ASSERT_TRUE(WaitForProgramSessions(1));
  Kwin().Focus(kEntryTitle);
  std::this_thread::sleep_for(300ms);
  // About two seconds of portal calls, all queued at once.
  std::string stream;
  for (int i = 0; i < 90; ++i) stream += "0123456789";
  desktop_->AtPort().Com1().Write(stream + "\r");
  std::this_thread::sleep_for(500ms);
  Kwin().CloseWindow(kCaption);
  EXPECT_EQ(desktop_->EntryLines().Next("typed:", 60s).value_or("(nothing)"), stream);
  EXPECT_EQ(desktop_->AtPort().Program().WaitForExit(30s), 0) << "the program did not end well";
  EXPECT_TRUE(WaitForProgramSessions(0)) << "the session outlived the program";
  Kwin().Focus(kEntryTitle);
  std::this_thread::sleep_for(300ms);
  desktop_->User().Type("end");
  desktop_->User().Return();
  EXPECT_EQ(desktop_->EntryLines().Next("typed:", 10s).value_or("(nothing)"), "end");
}

}  // namespace
}  // namespace wayland_test
