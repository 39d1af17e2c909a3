// The program on GNOME Shell, the desktop of Debian's and Ubuntu's users,
// with IBus running as the shell starts it: its scans typed through
// mutter's own remote-desktop keys and, into clients with an input method
// (a GTK 3 entry, a GTK 4 entry, Chromium), as commits of the program's
// IBus engine. Every payload arrives exactly on every layout list users
// have, the active layout Russian or not; no question is asked; the
// postfix of a scan cut short by "Закрыть" is typed; a window closed in
// the middle of a stream leaves what it handed over typed and no key down.
// One shell, one program and one of each client serve every case, in
// order.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/wayland/accessible_desktop.h"
#include "tests/wayland/client_kit.h"
#include "tests/wayland/gnome_shell_compositor.h"
#include "tests/wayland/mutter_keyboard.h"
#include "tests/wayland/program_desktop.h"

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

constexpr char kProgram[] = "comwedge_wayland";  // its name on the accessibility bus
constexpr char kGtk4Title[] = "gtk4-entry";
constexpr char kPrefix[] = "Скан: ";
constexpr char kOpen[] = "Открыть";
constexpr char kClose[] = "Закрыть";
constexpr uint32_t kCapsLock = 0xffe5;

struct SourcesCase {
  std::vector<std::string> layouts;  // the first is active
};

// Every payload, as the program types it with its prefix field set.
std::string Exact(const keyboard_test::Payload& payload) {
  return kPrefix + payload.expected.substr(payload.prefix.size());
}

class GnomeShellTest : public ProgramDesktopTest {
 protected:
  static void SetUpTestSuite() {
    if (!GnomeShellCompositor::Installed()) return;
    desktop_ = std::make_unique<ProgramDesktop>(
        std::make_unique<GnomeShellCompositor>(std::vector<std::string>{"ru", "us"}),
        ProgramDesktopFiles{COMWEDGE_WAYLAND_PROGRAM, COMWEDGE_WAYLAND_PORT_FOLDER, GTK_ENTRY_LINES,
                            CHROMIUM_ENTRY_PAGE, COMWEDGE_WAYLAND_OUTPUT},
        "gnome-shell-");
    const std::string log = FreshLog(COMWEDGE_WAYLAND_OUTPUT, "gnome-shell-gtk4-entry.log");
    gtk4_ = std::make_unique<demo::ChildProcess>(
        std::vector<std::string>{GTK4_ENTRY_LINES, kGtk4Title}, Shell().ClientEnvironment(), log);
    gtk4_lines_ = std::make_unique<LineReader>(log);
    accessible_ = std::make_unique<AccessibleDesktop>();
  }
  static void TearDownTestSuite() {
    accessible_.reset();
    gtk4_.reset();
    gtk4_lines_.reset();
    desktop_.reset();
  }
  void SetUp() override {
    if (!desktop_) GTEST_SKIP() << "gnome-shell or ibus is not installed";
  }

  static GnomeShellCompositor& Shell() {
    return static_cast<GnomeShellCompositor&>(desktop_->Desk());
  }
  static MutterKeyboard& User() { return static_cast<MutterKeyboard&>(desktop_->User()); }

  // The entries and Chromium, each typed into in turn.
  static std::vector<TypedClient> Clients() {
    std::vector<TypedClient> clients;
    for (const TypedClient& client : desktop_->Clients()) {
      clients.push_back(client);
      if (clients.size() == 1) clients.push_back({kGtk4Title, *gtk4_lines_, false});
    }
    return clients;
  }

  static bool ButtonEnabled(const char* caption) {
    const std::optional<AccessibleWindow> window = accessible_->Window(kProgram, kCaption);
    const AccessibleNode* button = window ? window->Find("push button", caption) : nullptr;
    return button != nullptr && button->Has(ATSPI_STATE_SENSITIVE);
  }

  // Only the windows the tests started: no dialog, no question.
  static bool OnlyOurWindows() {
    for (const char* title : {kCaption, kEntryTitle, kGtk4Title}) {
      if (!Shell().WaitForWindow(title, 0ms)) return false;
    }
    return true;
  }

  // One scan into the focused client, and the line it got.
  static std::optional<std::string> Scan(LineReader& lines, const std::string& bytes) {
    desktop_->AtPort().Com1().Write(bytes + "\r");
    std::optional<std::string> line = lines.Next("typed:", 10s);
    std::this_thread::sleep_for(300ms);  // the scan's pause runs out
    return line;
  }

  // Closes the port and opens it again with the program's buttons, the
  // keyboard focus staying where it is.
  static void CloseAndOpen() {
    ASSERT_TRUE(accessible_->PressButton(kProgram, kCaption, kClose));
    ASSERT_TRUE(WaitForPort(false)) << "the port did not close";
    ASSERT_TRUE(WaitUntil([] { return ButtonEnabled(kOpen); }, 10s));
    ASSERT_TRUE(accessible_->PressButton(kProgram, kCaption, kOpen));
    ASSERT_TRUE(WaitForPort(true)) << "the port did not open";
  }

  static std::unique_ptr<demo::ChildProcess> gtk4_;
  static std::unique_ptr<LineReader> gtk4_lines_;
  static std::unique_ptr<AccessibleDesktop> accessible_;
};
std::unique_ptr<demo::ChildProcess> GnomeShellTest::gtk4_;
std::unique_ptr<LineReader> GnomeShellTest::gtk4_lines_;
std::unique_ptr<AccessibleDesktop> GnomeShellTest::accessible_;

// Opening the port asks nothing: the
// program takes mutter's own remote desktop, which GNOME offers programs
// outside a sandbox, and the port is open at once.
TEST_F(GnomeShellTest, OpensThePortWithNoQuestion) {
  ASSERT_TRUE(desktop_->AtPort().Com1Activity().WaitForOpenedThenQuiet(1500ms, 30s))
      << "the port scan did not open COM1, or did not end";
  ASSERT_TRUE(Shell().WaitForWindow(kCaption, 20s)) << Shell().Log();
  ASSERT_TRUE(Shell().WaitForWindow(kEntryTitle, 20s));
  ASSERT_TRUE(Shell().WaitForWindow(kGtk4Title, 20s));
  if (desktop_->HasChromium()) {
    ASSERT_TRUE(Shell().WaitForWindow(kChromiumTitle, 30s));
    std::this_thread::sleep_for(3s);  // its page loads and takes the focus meanwhile
  }
  ASSERT_TRUE(WaitUntil([] { return ButtonEnabled(kOpen); }, 20s));
  ASSERT_TRUE(accessible_->SetTextAfterLabel(kProgram, kCaption, "Префикс: ", kPrefix));

  // Short scans: the postfix timer ends each soon.
  ASSERT_TRUE(accessible_->SetTextAfterLabel(kProgram, kCaption, "Пауза:  ", "100"));
  ASSERT_TRUE(accessible_->PressButton(kProgram, kCaption, kOpen));
  ASSERT_TRUE(WaitForPort(true)) << "the port did not open";
  EXPECT_TRUE(WaitUntil([] { return ButtonEnabled(kClose); }, 10s));
  EXPECT_TRUE(OnlyOurWindows());
}

// Every payload exact into every client, on the layout lists users have:
// a Russian desk with Russian active, a US desk with Russian second, a
// German desk, and US alone.
TEST_F(GnomeShellTest, TypesEveryPayloadExactlyOnEveryLayoutIntoEveryClient) {
  ASSERT_TRUE(PortHeld()) << "needs the port the first case opened";
  const SourcesCase cases[] = {
      {{"ru", "us"}},
      {{"us", "ru"}},
      {{"de", "us"}},
      {{"us"}},
  };
  for (const SourcesCase& c : cases) {
    std::string name;
    for (const std::string& layout : c.layouts) name += (name.empty() ? "" : ",") + layout;
    SCOPED_TRACE("input sources " + name);
    Shell().UseSources(c.layouts, 0);
    for (const TypedClient& client : Clients()) {
      ExpectEveryPayloadIn(client, Exact);
      if (HasFatalFailure()) return;
    }
  }
  if (!desktop_->HasChromium()) GTEST_SKIP() << NoChromium();
}

// Caps Lock on, on a Russian desk: letters keep their case.
TEST_F(GnomeShellTest, CapsLockChangesNoLetter) {
  ASSERT_TRUE(PortHeld());
  Shell().UseSources({"ru", "us"}, 0);
  Shell().Focus(kEntryTitle);
  std::this_thread::sleep_for(300ms);
  User().Tap(kCapsLock);
  const std::optional<std::string> line = Scan(desktop_->EntryLines(), keyboard_test::kLatinUrl);
  User().Tap(kCapsLock);
  ASSERT_TRUE(line) << "nothing arrived";
  EXPECT_EQ(*line, kPrefix + keyboard_test::kLatinUrl);
}

// The `€` prefix with a scan that ends in `€` (Windows-1252's 0x80), on a
// Russian desk: both arrive.
TEST_F(GnomeShellTest, TypesTheEuroPrefix) {
  ASSERT_TRUE(PortHeld());
  Shell().UseSources({"ru", "us"}, 0);
  Shell().Focus(kEntryTitle);
  ASSERT_TRUE(accessible_->SetTextAfterLabel(kProgram, kCaption, "Префикс: ", "€ "));
  const std::optional<std::string> line = Scan(desktop_->EntryLines(), "12.50\x80");
  ASSERT_TRUE(accessible_->SetTextAfterLabel(kProgram, kCaption, "Префикс: ", kPrefix));
  ASSERT_TRUE(line) << "nothing arrived";
  EXPECT_EQ(*line, "€ 12.50€");
}

// "Закрыть" and "Открыть" three times: no question at any of them, and
// typing goes on after each.
TEST_F(GnomeShellTest, AsksNothingAcrossThreeOpenings) {
  ASSERT_TRUE(PortHeld());
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE("opening " + std::to_string(cycle + 1));
    CloseAndOpen();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(OnlyOurWindows());
    Shell().Focus(kEntryTitle);
    std::this_thread::sleep_for(300ms);
    const std::optional<std::string> line = Scan(desktop_->EntryLines(), keyboard_test::kGs1);
    ASSERT_TRUE(line) << "nothing arrived";
    EXPECT_EQ(*line, kPrefix + keyboard_test::kGs1);
  }
}

// A scan without its line end, and "Закрыть" pressed during its pause: the
// postfix still arrives where the focus is, as on X11 and Windows; after
// that, scans reach nobody.
TEST_F(GnomeShellTest, TypesThePostfixOfAScanCutShortByClosing) {
  ASSERT_TRUE(PortHeld());
  Shell().UseSources({"us"}, 0);  // the user's own keys below are Latin
  ASSERT_TRUE(accessible_->SetTextAfterLabel(kProgram, kCaption, "Постфикс: ", "-end"));
  ASSERT_TRUE(accessible_->SetTextAfterLabel(kProgram, kCaption, "Пауза:  ", "1500"));
  CloseAndOpen();  // the pause is taken when the port opens
  if (HasFatalFailure()) return;
  Shell().Focus(kEntryTitle);
  std::this_thread::sleep_for(300ms);
  desktop_->AtPort().Com1().Write("cut12");
  std::this_thread::sleep_for(500ms);  // inside the pause
  ASSERT_TRUE(accessible_->PressButton(kProgram, kCaption, kClose));
  ASSERT_TRUE(WaitForPort(false)) << "the port did not close";
  std::this_thread::sleep_for(2s);  // the pause runs out
  User().Return();
  const std::optional<std::string> line = desktop_->EntryLines().Next("typed:", 10s);
  ASSERT_TRUE(line) << "nothing arrived";
  EXPECT_EQ(*line, std::string(kPrefix) + "cut12-end");

  // The port is closed: nothing goes.
  desktop_->AtPort().Com1().Write("none\r");
  std::this_thread::sleep_for(1s);
  User().Type("x");
  User().Return();
  EXPECT_EQ(desktop_->EntryLines().Next("typed:", 10s).value_or("(nothing)"), "x");
  ASSERT_TRUE(accessible_->SetTextAfterLabel(kProgram, kCaption, "Постфикс: ", ""));
  ASSERT_TRUE(accessible_->SetTextAfterLabel(kProgram, kCaption, "Пауза:  ", "100"));
  ASSERT_TRUE(accessible_->PressButton(kProgram, kCaption, kOpen));
  ASSERT_TRUE(WaitForPort(true)) << "the port did not open again";
}

// A window without an input method (GTK told to use none) gets plain keys
// from mutter, no IBus in their way: the active layout's characters arrive
// exactly, Shift included; any other is left out and named, never typed as
// another.
TEST_F(GnomeShellTest, TypesTheActiveLayoutIntoAWindowWithoutInputMethodAndNamesTheRest) {
  ASSERT_TRUE(PortHeld());
  constexpr char kPlainTitle[] = "plain-entry";
  const std::string log = FreshLog(COMWEDGE_WAYLAND_OUTPUT, "gnome-shell-plain-entry.log");
  std::vector<std::string> environment = Shell().ClientEnvironment();
  environment.push_back("GTK_IM_MODULE=gtk-im-context-simple");
  demo::ChildProcess plain({GTK_ENTRY_LINES, kPlainTitle}, environment, log);
  LineReader lines(log);
  ASSERT_TRUE(Shell().WaitForWindow(kPlainTitle, 20s));
  struct KeysCase {
    std::vector<std::string> layouts;
    std::string bytes;
    std::string expected;
    const char* notice;  // the status line's word, if any
  };
  const KeysCase cases[] = {
      // The prefix's Cyrillic letters are not on us; its colon and space are.
      {{"us"}, keyboard_test::kLatinUrl, ": " + keyboard_test::kLatinUrl, "Символ «С» не набран"},
      {{"ru", "us"}, "4006381333931", std::string(kPrefix) + "4006381333931", nullptr},
      {{"ru", "us"}, "abc-123", std::string(kPrefix) + "-123", "Символ «a» не набран"},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.layouts.front() + " " + c.bytes);
    Shell().UseSources(c.layouts, 0);
    Shell().Focus(kPlainTitle);
    std::this_thread::sleep_for(300ms);
    const std::optional<std::string> line = Scan(lines, c.bytes);
    ASSERT_TRUE(line) << "nothing arrived";
    EXPECT_EQ(*line, c.expected);
    if (c.notice == nullptr) continue;
    const std::optional<AccessibleWindow> window = accessible_->Window(kProgram, kCaption);
    ASSERT_TRUE(window);
    bool named = false;
    std::string labels;
    for (const AccessibleNode& node : window->nodes) {
      if (node.role == "label" && node.name.starts_with(c.notice)) named = true;
      if (node.role == "label") labels += "[" + node.name + "]";
    }
    EXPECT_TRUE(named) << "the status line does not name what was left out: " << labels;
  }
  Shell().Close(kPlainTitle);
}

// The program's window closed while a long stream comes in: what the
// program took from the port before arrives whole and in order, and no key
// stays down (the user's next letter is a small one).
TEST_F(GnomeShellTest, WindowClosedDuringALongStreamLeavesNoKeyDown) {
  ASSERT_TRUE(PortHeld());
  Shell().UseSources({"us", "ru"}, 0);
  Shell().Focus(kEntryTitle);
  std::this_thread::sleep_for(300ms);
  std::string stream;
  while (stream.size() < 4000) stream += keyboard_test::kLatinUrl;
  desktop_->AtPort().Com1().Write(stream);
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(Shell().Close(kCaption));
  ASSERT_TRUE(desktop_->AtPort().Program().WaitForExit(20s)) << "the program did not end";
  User().Type("x");
  User().Return();
  const std::optional<std::string> line = desktop_->EntryLines().Next("typed:", 10s);
  ASSERT_TRUE(line) << "nothing arrived";
  ASSERT_FALSE(line->empty());
  ASSERT_EQ(line->back(), 'x') << *line;
  const std::string typed = line->substr(0, line->size() - 1);
  EXPECT_EQ(typed, (kPrefix + stream).substr(0, typed.size()));
}

}  // namespace
}  // namespace wayland_test
