// KWin's fake input as the program's key services use it, in this process:
// KWin grants it the way it does an installed program, through the
// program's desktop entry (packaging/comwedge.desktop.in) naming this test's
// own binary, on the rig's XDG_DATA_DIRS. The payloads, prefixes included,
// arrive exactly in a GTK entry and Chromium on the layout lists users have,
// every character on the layout that has it, and the user's layout is
// active again after every text; Caps Lock on changes no letter and is on
// again afterwards; a service that goes in the middle of a text leaves no
// key pressed and the user's layout active. A process the desktop entry
// does not name gets the portal and a notice saying so. And the program
// itself, granted as installed: nothing lost at the ends of its typing, a
// postfix whose pause ends after "Закрыть", the text handed over before its
// window closes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "keyboard/desktop/desktop_keys.h"
#include "keyboard/key_mapping.h"
#include "keyboard/key_service_owner.h"
#include "keyboard/keyboard.h"
#include "keyboard/kwin/fake_input_keys.h"
#include "keyboard/utf8.h"
#include "tests/keyboard/layout_payloads.h"
#include "tests/wayland/client_kit.h"
#include "tests/wayland/kwin_compositor.h"
#include "tests/wayland/line_reader.h"
#include "tests/wayland/payload_scans.h"
#include "tests/wayland/portal_user.h"
#include "tests/wayland/program_desktop.h"
#include "tools/demo/child_process.h"

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

constexpr char kServiceEntryTitle[] = "fake-input-entry";
const std::string kOutput = COMWEDGE_WAYLAND_OUTPUT;

std::string ThisProgram() {
  return std::filesystem::canonical("/proc/self/exe").string();
}

// The clients on one KWin, and the user's keyboard there.
class FakeInputDesk {
 public:
  explicit FakeInputDesk(const std::vector<std::string>& granted)
      : kwin_("us", granted),
        entry_({GTK_ENTRY_LINES, kServiceEntryTitle}, kwin_.ClientEnvironment(),
               FreshLog(kOutput, "fake-input-entry.log")),
        entry_lines_(kOutput + "/fake-input-entry.log") {
    if (std::filesystem::exists(kChromium)) {
      const std::string log = FreshLog(kOutput, "fake-input-chromium.log");
      chromium_.emplace(ChromiumOnWayland(kwin_.Folder() + "/chromium", CHROMIUM_ENTRY_PAGE),
                        kwin_.ClientEnvironment(), log);
      chromium_lines_.emplace(log);
    }
    UseEnvironment(kwin_.ClientEnvironment());
    user_ = std::make_unique<PortalUser>(kwin_.BusAddress());
  }
  ~FakeInputDesk() {
    user_.reset();
    if (chromium_) kill(-chromium_->Pid(), SIGKILL);  // its helpers too
  }

  KwinCompositor& Kwin() { return kwin_; }
  PortalUser& User() { return *user_; }
  LineReader& EntryLines() { return entry_lines_; }
  std::vector<TypedClient> Clients() {
    std::vector<TypedClient> clients = {{kServiceEntryTitle, entry_lines_, false}};
    if (chromium_lines_) clients.push_back({kChromiumTitle, *chromium_lines_, true});
    return clients;
  }
  bool WaitForClients() {
    if (!kwin_.WaitForWindow(kServiceEntryTitle, 20s)) return false;
    return !chromium_ || kwin_.WaitForWindow(kChromiumTitle, 30s);
  }

 private:
  KwinCompositor kwin_;
  demo::ChildProcess entry_;
  LineReader entry_lines_;
  std::optional<demo::ChildProcess> chromium_;
  std::optional<LineReader> chromium_lines_;
  std::unique_ptr<PortalUser> user_;
};

// One scan as the program types it: the prefix as edit-field text, the
// port's bytes, the line end. The line the client got.
std::optional<std::string> Scan(const TypedClient& client, const keyboard_test::Payload& payload) {
  SendText(payload.prefix);
  SendKeys(payload.bytes + "\r");
  std::optional<std::string> line = client.lines.Next("typed:", 10s);
  if (line && client.percent_encoded) line = PercentDecoded(line->substr(0, line->find('"')));
  return line;
}

// `text` without the characters no layout of the case has.
std::string Without(const std::string& text, bool (*left_out)(char32_t)) {
  std::string kept;
  keyboard::ForEachCodePoint(text, [&](char32_t character) {
    if (!left_out(character)) keyboard::AppendUtf8(kept, character);
  });
  return kept;
}

bool Euro(char32_t character) {
  return character == U'€';
}
bool Cyrillic(char32_t character) {
  return character >= 0x400 && character <= 0x4FF;
}
bool EuroOrCyrillic(char32_t character) {
  return Euro(character) || Cyrillic(character);
}

class KwinFakeInputTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!KwinCompositor::Installed()) return;
    desk_ = std::make_unique<FakeInputDesk>(std::vector<std::string>{ThisProgram()});
  }
  static void TearDownTestSuite() { desk_.reset(); }
  void SetUp() override {
    if (!desk_) GTEST_SKIP() << "kwin_wayland or the KDE desktop portal is not installed";
  }

  // The user's key after a text: a letter, and Return.
  static std::optional<std::string> UserTypesA() {
    desk_->Kwin().Focus(kServiceEntryTitle);
    std::this_thread::sleep_for(300ms);
    desk_->User().Type("a");
    desk_->User().Return();
    return desk_->EntryLines().Next("typed:", 10s);
  }

  static std::unique_ptr<FakeInputDesk> desk_;
};

std::unique_ptr<FakeInputDesk> KwinFakeInputTest::desk_;

// The layout lists users have, the first layout active; Caps Lock on in
// one of them. Every payload exact but for the characters on no layout of
// the list (`€` on none of us and ru, Cyrillic on none of de, us and fr).
TEST_F(KwinFakeInputTest, TypesEveryPayloadOnTheLayoutThatHasItAndGivesTheUsersLayoutBack) {
  ASSERT_TRUE(desk_->WaitForClients()) << "the clients' windows did not come";
  // The desktop's choice, where KWin grants the fake input.
  keyboard::KeyServiceOwner owner(keyboard::desktop::CreateDesktopKeyService);
  ASSERT_NE(dynamic_cast<keyboard::kwin::FakeInputKeys*>(&keyboard::ServiceInUse()), nullptr);
  struct LayoutCase {
    const char* layouts;
    bool caps_lock;
    bool (*left_out)(char32_t);
  };
  const LayoutCase cases[] = {
      {"ru,us", false, Euro},        {"us,ru", false, Euro},  {"de,us", false, Cyrillic},
      {"us", false, EuroOrCyrillic}, {"fr", false, Cyrillic}, {"us,ru", true, Euro},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(std::string(c.layouts) + (c.caps_lock ? " Caps Lock on" : ""));
    desk_->Kwin().SetLayouts(c.layouts, 0);
    const bool many = std::string(c.layouts).find(',') != std::string::npos;
    if (c.caps_lock) {
      // The user's keys go through KDE's portal, which finds `a` on the
      // first layout only: us.
      desk_->User().CapsLock();
      EXPECT_EQ(UserTypesA(), "A") << "Caps Lock did not go on";
    }
    for (const TypedClient& client : desk_->Clients()) {
      desk_->Kwin().Focus(client.title);
      std::this_thread::sleep_for(300ms);
      for (const keyboard_test::Payload& payload : keyboard_test::kPayloads) {
        SCOPED_TRACE(std::string(client.title) + " " + payload.name);
        const std::optional<std::string> line = Scan(client, payload);
        ASSERT_TRUE(line) << "nothing arrived";
        EXPECT_EQ(*line, Without(payload.expected, c.left_out));
        if (many) {
          EXPECT_EQ(desk_->Kwin().ActiveLayout(), 0u) << "the user's layout is not back";
        }
      }
    }
    if (c.caps_lock) {
      EXPECT_EQ(UserTypesA(), "A") << "Caps Lock is not on again";
      desk_->User().CapsLock();
      EXPECT_EQ(UserTypesA(), "a");
    }
  }
  desk_->Kwin().SetLayouts("us", 0);
}

// The service goes with a shifted key of another layout held (the window
// closed in the middle of a text): KWin has the keys released and the
// user's layout back.
TEST_F(KwinFakeInputTest, ServiceGoneMidTextLeavesNoKeyDownAndTheUsersLayout) {
  desk_->Kwin().SetLayouts("us,ru", 0);
  desk_->Kwin().Focus(kServiceEntryTitle);
  std::this_thread::sleep_for(300ms);
  {
    keyboard::KeyServiceOwner owner(keyboard::desktop::CreateDesktopKeyService);
    keyboard::KeyService& keys = keyboard::ServiceInUse();
    keys.BeginText();
    // `Ж` is on ru only: Shift, and the key pressed, under ru.
    const keyboard::KeyMapping zhe =
        keyboard::DecodeKeyMapping(static_cast<uint16_t>(keys.VkKeyScanEx(U'Ж')));
    ASSERT_FALSE(zhe.NoKey());
    ASSERT_TRUE(zhe.Shifted());
    PressKey(keyboard::kVkShift);
    PressKey(zhe.virtual_key);
  }
  EXPECT_EQ(desk_->Kwin().ActiveLayout(), 0u) << "the user's layout is not back";
  // Shift is up: the user's letter is small; and the held key typed once.
  EXPECT_EQ(UserTypesA(), "Жa");
  desk_->Kwin().SetLayouts("us", 0);
}

// Without the desktop entry (a build run from its tree, or KWin refusing),
// the portal, and the status line says so.
TEST(KwinWithoutGrantTest, TypesThroughThePortalAndSaysSo) {
  if (!KwinCompositor::Installed()) GTEST_SKIP() << "kwin_wayland is not installed";
  FakeInputDesk desk({});
  ASSERT_TRUE(desk.WaitForClients()) << "the clients' windows did not come";
  keyboard::KeyServiceOwner owner(keyboard::desktop::CreateDesktopKeyService);
  EXPECT_EQ(dynamic_cast<keyboard::kwin::FakeInputKeys*>(&keyboard::ServiceInUse()), nullptr);
  EXPECT_EQ(KeyServiceNotice(),
            "KWin не дал прямой ввод: через портал, часть символов не набирается");
  KeyServicePortOpened();
  // The portal's session starts, and a moment later takes the texts.
  std::this_thread::sleep_for(3s);
  desk.Kwin().Focus(kServiceEntryTitle);
  std::this_thread::sleep_for(300ms);
  SendKeys("123\r");
  // The portal's warm-up ends on the GLib main loop.
  std::optional<std::string> line;
  WaitUntil(
      [&] {
        g_main_context_iteration(nullptr, FALSE);
        line = desk.EntryLines().Next("typed:", 10ms);
        return line.has_value();
      },
      15s);
  ASSERT_TRUE(line) << "nothing arrived";
  EXPECT_EQ(*line, "123");
  KeyServicePortClosed();
}

// The program, granted as installed, with a prefix, a postfix and a pause
// set by keyboard. One program and one of each client serve the cases, in
// order; the last one closes its window.
class KwinFakeInputProgramTest : public ProgramDesktopTest {
 protected:
  static constexpr char kPrefix[] = "<";
  static constexpr char kPostfix[] = ">";
  // Long enough for the port to be closed, and the entry given the focus
  // again, within it.
  static constexpr char kPauseMs[] = "4000";

  static void SetUpTestSuite() {
    if (!KwinCompositor::Installed()) return;
    const std::string program = std::filesystem::canonical(COMWEDGE_WAYLAND_PROGRAM).string();
    desktop_ = std::make_unique<ProgramDesktop>(
        std::make_unique<KwinCompositor>("us", std::vector<std::string>{program}),
        ProgramDesktopFiles{program, COMWEDGE_WAYLAND_PORT_FOLDER, GTK_ENTRY_LINES,
                            CHROMIUM_ENTRY_PAGE, COMWEDGE_WAYLAND_OUTPUT},
        "kwin-fake-input-");
  }
  void SetUp() override {
    if (!desktop_) GTEST_SKIP() << "kwin_wayland or the KDE desktop portal is not installed";
  }

  static KwinCompositor& Kwin() { return static_cast<KwinCompositor&>(desktop_->Desk()); }
  static std::optional<std::string> NextLine(std::chrono::milliseconds limit) {
    return desktop_->EntryLines().Next("typed:", limit);
  }
  static void FocusEntry() {
    Kwin().Focus(kEntryTitle);
    std::this_thread::sleep_for(300ms);
  }
};

// The focus starts in the prefix field; the Tab order goes on to the
// postfix and the pause (its text selected), then past "убрать CRLF" and
// the port list to "Открыть".
TEST_F(KwinFakeInputProgramTest, OpensThePortWithAPrefixAPostfixAndAPause) {
  ASSERT_TRUE(desktop_->AtPort().Com1Activity().WaitForOpenedThenQuiet(1500ms, 30s))
      << "the port scan did not open COM1, or did not end";
  ASSERT_TRUE(Kwin().WaitForWindow(kCaption, 20s));
  ASSERT_TRUE(Kwin().WaitForWindow(kEntryTitle, 20s));
  if (desktop_->HasChromium()) {
    ASSERT_TRUE(Kwin().WaitForWindow(kChromiumTitle, 30s));
  }
  Kwin().Focus(kCaption);
  std::this_thread::sleep_for(300ms);
  DesktopKeyboard& user = desktop_->User();
  user.Type(kPrefix);
  user.Tab();
  user.Type(kPostfix);
  user.Tab();
  user.Type(kPauseMs);
  user.Tab(3);
  user.Return();
  ASSERT_TRUE(WaitForPort(true)) << "the port did not open";
  // Its keys go through KWin's fake input: it holds no portal session.
  std::this_thread::sleep_for(1s);
  const std::string own = static_cast<PortalUser&>(desktop_->User()).SenderPart();
  for (const std::string& session : Kwin().PortalSessions()) {
    EXPECT_NE(session.find("/" + own + "/"), std::string::npos) << "the program's portal session";
  }
}

// A scan, and "Закрыть" pressed during its pause: the postfix still comes
// when the pause ends.
TEST_F(KwinFakeInputProgramTest, TypesThePostfixWhosePauseEndsAfterTheClose) {
  ASSERT_TRUE(PortHeld()) << "needs the port the first case opened";
  FocusEntry();
  const auto written = std::chrono::steady_clock::now();
  desktop_->AtPort().Com1().Write("123\r");
  EXPECT_EQ(NextLine(10s), std::string(kPrefix) + "123");
  Kwin().Focus(kCaption);
  std::this_thread::sleep_for(300ms);
  ClosePortByKeyboard(desktop_->User());
  ASSERT_TRUE(WaitForPort(false)) << "the port did not close";
  FocusEntry();
  ASSERT_LT(std::chrono::steady_clock::now() - written, 3500ms)
      << "the close took longer than the pause: the postfix went elsewhere";
  std::this_thread::sleep_for(written + 5s - std::chrono::steady_clock::now());
  desktop_->User().Return();
  EXPECT_EQ(NextLine(10s), kPostfix);
}

// A long stream of lines, and the window closed while it is typed: every
// line that arrives is exact and in order, the last one cut at most, and
// no key stays pressed (the user's next letter is small).
TEST_F(KwinFakeInputProgramTest,
       ClosingTheWindowMidStreamTypesWhatWasHandedOverAndLeavesNoKeyDown) {
  Kwin().Focus(kCaption);
  std::this_thread::sleep_for(300ms);
  // From "Закрыть", now disabled, past the port list to "Открыть".
  desktop_->User().Tab(2);
  desktop_->User().Return();
  ASSERT_TRUE(WaitForPort(true)) << "the port did not open again";
  FocusEntry();
  constexpr int kLines = 400;
  const std::string line = "0123456789";
  std::string stream;
  for (int i = 0; i < kLines; ++i) stream += line + "\r";
  desktop_->AtPort().Com1().Write(stream);
  std::vector<std::string> lines;
  while (lines.size() < 20) {
    std::optional<std::string> next = NextLine(10s);
    ASSERT_TRUE(next) << "the stream did not arrive";
    lines.push_back(*next);
  }
  Kwin().CloseWindow(kCaption);
  ASSERT_TRUE(desktop_->AtPort().Program().WaitForExit(20s)) << "the program did not end";
  while (std::optional<std::string> next = NextLine(2s)) lines.push_back(*next);
  EXPECT_LT(lines.size(), static_cast<size_t>(kLines)) << "the window closed after the stream";
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(lines[i], (i == 0 ? std::string(kPrefix) : std::string()) + line);
  }
  // What was typed of the line the close cut, then the user's letter.
  FocusEntry();
  desktop_->User().Type("a");
  desktop_->User().Return();
  const std::optional<std::string> last = NextLine(10s);
  ASSERT_TRUE(last) << "the user's key did not arrive";
  ASSERT_FALSE(last->empty());
  EXPECT_EQ(last->back(), 'a') << "a key stayed pressed";
  EXPECT_EQ(line.substr(0, last->size() - 1), last->substr(0, last->size() - 1))
      << "the cut line is not the start of a line";
}

}  // namespace
}  // namespace wayland_test
