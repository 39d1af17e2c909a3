// The program on mutter, GNOME's compositor, which offers no virtual
// keyboard: its window on Wayland with no X display, driven by keyboard only
// (mutter's own remote-desktop keys stand in for the user's), typing through
// the remote-desktop portal once the user has said yes in GNOME's consent
// dialog, and typing nothing when the user has said no. One compositor and
// one program serve every case, in order.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <memory>
#include <thread>

#include "tests/keyboard/layout_payloads.h"
#include "tests/wayland/accessible_desktop.h"
#include "tests/wayland/client_kit.h"
#include "tests/wayland/consent_dialog.h"
#include "tests/wayland/line_reader.h"
#include "tests/wayland/mutter_compositor.h"
#include "tests/wayland/mutter_keyboard.h"
#include "tests/wayland/payload_scans.h"
#include "tests/wayland/program_at_port.h"
#include "tests/wayland/program_window.h"
#include "tools/demo/child_process.h"

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

constexpr char kCaption[] = "Режим клавиатуры COM сканера";
constexpr char kProgram[] = "comwedge_wayland";  // its name on the accessibility bus
constexpr char kPrefixLabel[] = "Префикс: ";
constexpr char kPrefix[] = "Скан: ";
constexpr char kOpen[] = "Открыть";
constexpr char kClose[] = "Закрыть";
constexpr char kScan[] = "4006381333931";
constexpr char kWaitingNotice[] = "Ожидаем разрешения на ввод с клавиатуры…";
constexpr char kRefusedNotice[] = "Ввод запрещён: рабочий стол не дал разрешения";
constexpr char kRestartedNotice[] = "Портал ввода перезапущен: ожидаем разрешения…";
// mutter keeps the us layout: the prefix's Cyrillic letters are on no layout
// of the seat, so they are left out, the first of them named.
constexpr char kLeftOutNotice[] = "Символ «С» не набран: его нет в раскладке";

// What of a text mutter's keymap has: all but the Cyrillic letters (evdev's
// us keymap has `€` too, on a keycode of its own).
std::string OnUsLayout(std::string text) {
  std::string kept;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0xd0 || byte == 0xd1) {
      ++i;  // U+0400..U+047F, two bytes
    } else {
      kept += text[i];
    }
  }
  return kept;
}
const std::string kOutput = COMWEDGE_WAYLAND_OUTPUT;

// A GTK entry started when a case wants it: mutter gives a new window the
// focus. Each writes its own log.
class Entry {
 public:
  Entry(const MutterCompositor& mutter, const std::string& title)
      : log_(FreshLog(kOutput, title + ".log")),
        process_({GTK_ENTRY_LINES, title}, mutter.ClientEnvironment(), log_),
        lines_(log_) {}

  LineReader& Lines() { return lines_; }
  const std::string& Log() const { return log_; }

 private:
  std::string log_;
  demo::ChildProcess process_;
  LineReader lines_;
};

// Everything the cases share, made before the first and ended after the
// last: the program ends first, then the ports and mutter.
class Desktop {
 public:
  Desktop()
      : program_(COMWEDGE_WAYLAND_PROGRAM, COMWEDGE_WAYLAND_PORT_FOLDER,
                 mutter_.ClientEnvironment(), FreshLog(kOutput, "comwedge-mutter.log")) {
    UseEnvironment(mutter_.ClientEnvironment());  // the accessibility bus is the session's
    accessible_ = std::make_unique<AccessibleDesktop>();
    keyboard_ = std::make_unique<MutterKeyboard>(mutter_.BusAddress());
    dialog_ = std::make_unique<ConsentDialog>(*accessible_, *keyboard_);
  }
  ~Desktop() {
    entry_.reset();
    dialog_.reset();
    keyboard_.reset();
    accessible_.reset();
  }

  MutterCompositor& Mutter() { return mutter_; }
  MutterKeyboard& Keyboard() { return *keyboard_; }
  AccessibleDesktop& Accessible() { return *accessible_; }
  ConsentDialog& Dialog() { return *dialog_; }
  ProgramAtPort& AtPort() { return program_; }

  // A new entry, which takes the focus; the old one goes, and the focus
  // goes back to the program's window meanwhile.
  Entry& NewEntry(const std::string& title) {
    entry_.reset();
    entry_ = std::make_unique<Entry>(mutter_, title);
    return *entry_;
  }
  void CloseEntry() { entry_.reset(); }

  std::optional<AccessibleWindow> ProgramWindow() const {
    return accessible_->Window(kProgram, kCaption);
  }

 private:
  MutterCompositor mutter_;
  ProgramAtPort program_;
  std::unique_ptr<AccessibleDesktop> accessible_;
  std::unique_ptr<MutterKeyboard> keyboard_;
  std::unique_ptr<ConsentDialog> dialog_;
  std::unique_ptr<Entry> entry_;
};

class MutterTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (MutterCompositor::Installed()) desktop_ = std::make_unique<Desktop>();
  }
  static void TearDownTestSuite() { desktop_.reset(); }

  void SetUp() override {
    if (!desktop_) GTEST_SKIP() << "mutter or xdg-desktop-portal-gnome is not installed";
  }

  static bool WaitForPort(bool held) { return desktop_->AtPort().WaitForPort(held); }

  static bool ButtonEnabled(const char* caption) {
    const std::optional<AccessibleWindow> window = desktop_->ProgramWindow();
    const AccessibleNode* button = window ? window->Find("push button", caption) : nullptr;
    return button != nullptr && button->Has(ATSPI_STATE_SENSITIVE);
  }

  // A new entry, once it has the focus and a line typed there by the user
  // has arrived.
  static Entry& FocusedEntry(const std::string& title) {
    Entry& entry = desktop_->NewEntry(title);
    EXPECT_TRUE(entry.Lines().Next("focused:", 20s)) << "the entry did not get the focus";
    desktop_->Keyboard().Type("ready");
    desktop_->Keyboard().Return();
    EXPECT_EQ(entry.Lines().Next("typed:", 5s).value_or("(nothing)"), "ready");
    return entry;
  }

  static std::unique_ptr<Desktop> desktop_;
};
std::unique_ptr<Desktop> MutterTest::desktop_;

// The focus starts in the prefix field. mutter's us layout has no Cyrillic keys: the prefix is set
// the way an assistive tool sets a field. Opening the port asks the desktop, which asks the user;
// the program holds the port meanwhile.
TEST_F(MutterTest, OpensThePortByKeyboardAndAsksTheUser) {
  ASSERT_TRUE(desktop_->Accessible().WaitForWindow(
      kProgram, kCaption, [](const AccessibleWindow&) { return true; }, 20s))
      << "no window on the Wayland display:\n"
      << ReadWholeFile(kOutput + "/comwedge-mutter.log");
  ASSERT_TRUE(desktop_->AtPort().Com1Activity().WaitForOpenedThenQuiet(1500ms, 30s))
      << "the port scan did not open COM1, or did not end";
  ASSERT_TRUE(WaitUntil([] { return ButtonEnabled(kOpen); }, 10s));
  ASSERT_TRUE(desktop_->Accessible().SetTextAfterLabel(kProgram, kCaption, kPrefixLabel, kPrefix));

  MutterKeyboard& user = desktop_->Keyboard();
  OpenPortByKeyboard(user, "100");  // short scans: the postfix timer ends each soon
  EXPECT_TRUE(WaitForPort(true)) << "the port did not open";
  EXPECT_TRUE(desktop_->Accessible().WaitForWindow(
      kProgram, kCaption,
      [](const AccessibleWindow& window) { return window.HasLabel(kWaitingNotice); }, 20s))
      << "the status line does not say that the desktop is asked";
  desktop_->Dialog().Accept(20s);
  EXPECT_TRUE(ButtonEnabled(kClose));
}

// Once the user has said yes, every payload as far as the us layout has its
// characters, in order, and nothing in place of the others, which the
// status line names.
TEST_F(MutterTest, TypesEveryPayloadAsFarAsTheLayoutHasItsCharacters) {
  ASSERT_TRUE(ButtonEnabled(kClose)) << "needs the port the first case opened";
  Entry& entry = FocusedEntry("gtk-entry-consented");
  ExpectEveryPayload(desktop_->AtPort().Com1(), {"gtk-entry-consented", entry.Lines(), false},
                     [](const keyboard_test::Payload& payload) {
                       return OnUsLayout(kPrefix + payload.expected.substr(payload.prefix.size()));
                     });
  if (HasFatalFailure()) return;
  const std::optional<AccessibleWindow> window = desktop_->ProgramWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->HasLabel(kLeftOutNotice))
      << "the status line does not name what was left out";
}

// A portal that restarts or crashes sends no word of the sessions it
// ends: the program notices its going, says so while it asks again (GNOME
// asks the user again), and types on. The new session's first key, which
// goes to the entry, is no modifier: Shift there would switch the layout
// with some layout options, or an input method's mode.
TEST_F(MutterTest, APortalThatRestartsIsNoticedAskedAgainAndTypingGoesOn) {
  ASSERT_TRUE(ButtonEnabled(kClose)) << "needs the port the first case opened";
  // No prefix: mutter holds Shift for the prefix's colon.
  ASSERT_TRUE(desktop_->Accessible().SetTextAfterLabel(kProgram, kCaption, kPrefixLabel, ""));
  Entry& entry = FocusedEntry("gtk-entry-restarted");
  LineReader modifiers(entry.Log());
  while (modifiers.Next("modifier:", 0ms)) {
  }
  desktop_->Mutter().KillPortal();
  EXPECT_TRUE(desktop_->Accessible().WaitForWindow(
      kProgram, kCaption,
      [](const AccessibleWindow& window) { return window.HasLabel(kRestartedNotice); }, 20s))
      << "the status line does not tell of the portal's restart";
  desktop_->Dialog().Accept(20s);
  desktop_->AtPort().Com1().Write(std::string(kScan) + "\r");
  EXPECT_EQ(entry.Lines().Next("typed:", 20s).value_or("(nothing)"), kScan);
  const std::optional<std::string> modifier = modifiers.Next("modifier:", 0ms);
  EXPECT_FALSE(modifier) << *modifier << " reached the entry";
  EXPECT_TRUE(desktop_->Accessible().SetTextAfterLabel(kProgram, kCaption, kPrefixLabel, kPrefix));
}

// Caps Lock on at a seat whose keyboards have no LEDs (a headless one, as
// a remote or virtual keyboard): mutter types a letter's keysym on its key,
// with Shift for a capital, and nothing tells the program that Caps Lock
// is on, so every letter's case turns; digits and punctuation stay. (With
// the LEDs of a keyboard the program switches Caps Lock off for the text:
// portal_service_test.cpp.)
TEST_F(MutterTest, CapsLockOnAtASeatWithoutLedsTurnsTheLettersCase) {
  ASSERT_TRUE(ButtonEnabled(kClose)) << "needs the port the first case opened";
  ASSERT_TRUE(desktop_->Accessible().SetTextAfterLabel(kProgram, kCaption, kPrefixLabel, ""));
  Entry& entry = FocusedEntry("gtk-entry-caps");
  desktop_->Keyboard().Tap(XKB_KEY_Caps_Lock);
  desktop_->AtPort().Com1().Write("AbC-12\r");
  EXPECT_EQ(entry.Lines().Next("typed:", 20s).value_or("(nothing)"), "aBc-12");
  desktop_->Keyboard().Tap(XKB_KEY_Caps_Lock);
  EXPECT_TRUE(desktop_->Accessible().SetTextAfterLabel(kProgram, kCaption, kPrefixLabel, kPrefix));
}

// Closed and opened again by keyboard, and this time the user says no: the
// port stays open, as the user left it, and the status line says why
// nothing is typed.
TEST_F(MutterTest, RefusedConsentKeepsThePortOpenTypesNothingAndSaysSo) {
  ASSERT_TRUE(desktop_->AtPort().PortHeld()) << "needs the port the first case opened";
  desktop_->CloseEntry();  // the focus goes back to the program's window
  std::this_thread::sleep_for(500ms);
  MutterKeyboard& user = desktop_->Keyboard();
  ClosePortByKeyboard(user);
  ASSERT_TRUE(WaitForPort(false)) << "the port did not close";
  // From "Закрыть", now disabled, to "Открыть" past the port list.
  user.Tab(2);
  user.Return();
  EXPECT_TRUE(WaitForPort(true)) << "the port did not open";
  desktop_->Dialog().Refuse(20s);

  EXPECT_TRUE(desktop_->AtPort().PortHeld());
  EXPECT_TRUE(ButtonEnabled(kClose));
  EXPECT_FALSE(ButtonEnabled(kOpen));
  const std::optional<AccessibleWindow> window = desktop_->ProgramWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->HasLabel(kRefusedNotice)) << "the status line does not say why";

  Entry& entry = FocusedEntry("gtk-entry-refused");
  desktop_->AtPort().Com1().Write(std::string(kScan) + "\r");
  EXPECT_FALSE(entry.Lines().Next("typed:", 3s)) << "a scan was typed";
  // Nor a part of it, without its line end.
  user.Type("end");
  user.Return();
  EXPECT_EQ(entry.Lines().Next("typed:", 5s).value_or("(nothing)"), "end");
}

}  // namespace
}  // namespace wayland_test
