// The wlroots key service on its own, typing through the program's typing
// routines into a GTK entry and Chromium on a headless sway, while the
// desktop does what it may do to it: sway puts the seat's layout on its
// keyboard in the middle of a text, its keymap cannot be sent, sway goes
// and a new one comes. Every character arrives as itself or the status
// line's notice says what was left out. The cases share one sway and run in
// order; the last one ends that sway.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "keyboard/key_service_owner.h"
#include "keyboard/keyboard.h"
#include "keyboard/wayland/virtual_keyboard_keys.h"
#include "tests/wayland/client_kit.h"
#include "tests/wayland/line_reader.h"
#include "tests/wayland/sway_compositor.h"
#include "tools/demo/child_process.h"

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

constexpr char kEntryTitle[] = "service-entry";
constexpr char kChromiumTitle[] = "chromium-entry";
const std::string kOutput = COMWEDGE_WAYLAND_OUTPUT;

// The key services with one thing added: just before a chosen character of
// a text is typed, something happens on the desktop, once. The keys before
// it have reached the compositor by then, as they have in a running text
// but for the burst being sent (see VirtualKeyboardClient).
class ChangeBeforeCharacter final : public keyboard::KeyService {
 public:
  explicit ChangeBeforeCharacter(keyboard::KeyService& keys) : keys_(keys) {}

  void Arm(char32_t character, std::function<void()> change) {
    character_ = character;
    change_ = std::move(change);
  }

  int16_t GetKeyState(uint8_t virtual_key) override { return keys_.GetKeyState(virtual_key); }
  void BeginText() override { keys_.BeginText(); }
  int16_t VkKeyScanEx(char32_t character) override {
    ChangeBefore(character);
    return keys_.VkKeyScanEx(character);
  }
  std::vector<uint8_t> AltGrKeys() override { return keys_.AltGrKeys(); }
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override {
    keys_.KeybdEvent(virtual_key, scan_code, flags, extra_info);
  }
  void TypeCharacter(char32_t character) override {
    ChangeBefore(character);
    keys_.TypeCharacter(character);
  }
  char32_t ByteToCharacter(uint8_t byte) override { return keys_.ByteToCharacter(byte); }
  void Flush() override { keys_.Flush(); }
  std::string Notice() override { return keys_.Notice(); }
  void SetNoticeListener(std::function<void()> listener) override {
    keys_.SetNoticeListener(std::move(listener));
  }
  void PortOpened() override { keys_.PortOpened(); }
  void PortClosed() override { keys_.PortClosed(); }

 private:
  void ChangeBefore(char32_t character) {
    if (!change_ || character != character_) return;
    keys_.Flush();
    std::exchange(change_, nullptr)();
  }

  keyboard::KeyService& keys_;
  char32_t character_ = 0;
  std::function<void()> change_;
};

// Files this process writes end at `bytes` while it lives; a write beyond
// fails instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &before_) != 0) throw std::runtime_error("getrlimit failed");
    handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lower = before_;
    lower.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &lower) != 0) throw std::runtime_error("setrlimit failed");
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  sighandler_t handler_ = SIG_DFL;
};

// A GTK entry on the sway of the moment, its lines in a log of its own.
class Entry {
 public:
  Entry(const SwayCompositor& sway, const std::string& log)
      : process_({GTK_ENTRY_LINES, kEntryTitle}, sway.ClientEnvironment(), FreshLog(kOutput, log)),
        lines_(kOutput + "/" + log) {}
  LineReader& Lines() { return lines_; }

 private:
  demo::ChildProcess process_;
  LineReader lines_;
};

// Everything the cases share: sway, the clients, and the key services in
// this process, typing with the program's typing routines.
class Desktop {
 public:
  Desktop() {
    UseEnvironment(sway_.ClientEnvironment());
    entry_ = std::make_unique<Entry>(sway_, "service-entry.log");
    if (std::filesystem::exists(kChromium)) {
      chromium_.emplace(ChromiumOnWayland(sway_.Folder() + "/chromium", CHROMIUM_ENTRY_PAGE),
                        sway_.ClientEnvironment(), FreshLog(kOutput, "service-chromium.log"));
      chromium_lines_.emplace(kOutput + "/service-chromium.log");
    }
    keys_ = keyboard::wayland::VirtualKeyboardKeys::Connect();
    if (!keys_) throw std::runtime_error("sway offers no virtual keyboard");
    changing_keys_ = std::make_unique<ChangeBeforeCharacter>(*keys_);
    owner_ = std::make_unique<keyboard::KeyServiceOwner>(*changing_keys_);
    SetKeyServiceNoticeListener([this] { ++notices_told_; });
  }
  ~Desktop() {
    if (chromium_) kill(-chromium_->Pid(), SIGKILL);  // its helpers too
  }

  SwayCompositor& Sway() { return sway_; }
  Entry& CurrentEntry() { return *entry_; }
  void NewEntry(const std::string& log) {
    entry_.reset();
    entry_ = std::make_unique<Entry>(sway_, log);
  }
  bool HasChromium() const { return chromium_.has_value(); }
  LineReader& ChromiumLines() { return *chromium_lines_; }
  ChangeBeforeCharacter& Keys() { return *changing_keys_; }
  int NoticesTold() const { return notices_told_; }

 private:
  SwayCompositor sway_;
  std::unique_ptr<Entry> entry_;
  std::optional<demo::ChildProcess> chromium_;
  std::optional<LineReader> chromium_lines_;
  std::unique_ptr<keyboard::wayland::VirtualKeyboardKeys> keys_;
  std::unique_ptr<ChangeBeforeCharacter> changing_keys_;
  std::unique_ptr<keyboard::KeyServiceOwner> owner_;
  int notices_told_ = 0;
};

class SwayServiceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { desktop_ = std::make_unique<Desktop>(); }
  static void TearDownTestSuite() { desktop_.reset(); }

  // Gives the window the focus; false when it never showed.
  static bool FocusOn(const char* title) {
    if (!desktop_->Sway().WaitForWindow(title, 30s)) return false;
    desktop_->Sway().Focus(title);
    std::this_thread::sleep_for(300ms);
    return true;
  }

  // Types each text, the seat's layout changing just before its '|'; then a
  // text with no change. Each must arrive whole.
  static void TypeAcrossLayoutChanges(LineReader& lines, bool percent_encoded) {
    const struct {
      const char* layouts;
      std::string text;
    } changes[] = {
        {"ru,us", "abc xyz|QWERTY 123"},   // Latin on ru keys is Cyrillic
        {"de", "Жёлтый zY|zY €ä Жёлтый"},  // y and z change places on de
        {"us", "Жёлтый|Жёлтый €ä"},        // our places where us has Latin
        {"ru,us", "€ä|äüö"},
    };
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(change.layouts) + " " + change.text);
      SwayCompositor& sway = desktop_->Sway();
      desktop_->Keys().Arm(U'|', [&] { sway.SetLayouts(change.layouts); });
      for (const std::string& text : {change.text, std::string("after: ") + change.text}) {
        SendText(text + "\r");
        std::optional<std::string> line = lines.Next("typed:", 10s);
        ASSERT_TRUE(line) << "nothing arrived";
        if (percent_encoded) line = PercentDecoded(line->substr(0, line->find('"')));
        EXPECT_EQ(*line, text);
      }
    }
  }

  static std::unique_ptr<Desktop> desktop_;
};
std::unique_ptr<Desktop> SwayServiceTest::desktop_;

// sway puts the seat's layout on every keyboard when its input
// configuration changes, ours included: our keymap goes again before the
// next key, in the same text, and stays for the next text.
TEST_F(SwayServiceTest, KeymapPutOnTheKeyboardMidTextIsReplacedBeforeTheNextKeyInAGtkEntry) {
  ASSERT_TRUE(FocusOn(kEntryTitle));
  TypeAcrossLayoutChanges(desktop_->CurrentEntry().Lines(), false);
}

TEST_F(SwayServiceTest, KeymapPutOnTheKeyboardMidTextIsReplacedBeforeTheNextKeyInChromium) {
  if (!desktop_->HasChromium()) GTEST_SKIP() << kChromium << " is not installed";
  ASSERT_TRUE(FocusOn(kChromiumTitle));
  TypeAcrossLayoutChanges(desktop_->ChromiumLines(), true);
}

// A character that needs a new keymap whose file cannot be written (the
// file size limit below any keymap's size): that character is left out and
// named, the rest of the text arrives, and nothing is typed under the
// keymap that did not go. Once files can be written, it arrives.
TEST_F(SwayServiceTest, CharacterWhoseKeymapCannotBeSentIsLeftOutAndNamed) {
  ASSERT_TRUE(FocusOn(kEntryTitle));
  LineReader& lines = desktop_->CurrentEntry().Lines();
  const int told = desktop_->NoticesTold();
  {
    const FileSizeLimit limit(1024);
    SendText("aѢb\r");
  }
  std::optional<std::string> line = lines.Next("typed:", 10s);
  ASSERT_TRUE(line) << "nothing arrived";
  EXPECT_EQ(*line, "ab");
  EXPECT_EQ(KeyServiceNotice(), "Символ «Ѣ» не набран: не удалось передать раскладку");
  EXPECT_GT(desktop_->NoticesTold(), told) << "the window was not told";

  SendText("Ѣa\r");
  line = lines.Next("typed:", 10s);
  ASSERT_TRUE(line) << "nothing arrived";
  EXPECT_EQ(*line, "Ѣa");
  KeyServicePortClosed();
  EXPECT_EQ(KeyServiceNotice(), "");
}

// sway ends, and with it the connection: a text then is left out and the
// status line says so; once a new sway runs at the same socket, the next
// text makes a new connection and arrives, and the status line says that
// some texts were left out until the port is closed.
TEST_F(SwayServiceTest, ConnectionTheCompositorEndsIsToldOfAndMadeAgainWithTheNextCompositor) {
  ASSERT_TRUE(FocusOn(kEntryTitle));
  SendText("before\r");
  std::optional<std::string> line = desktop_->CurrentEntry().Lines().Next("typed:", 10s);
  ASSERT_TRUE(line) << "nothing arrived";
  EXPECT_EQ(*line, "before");

  desktop_->Sway().Stop();
  const int told = desktop_->NoticesTold();
  SendText("lost\r");
  EXPECT_EQ(KeyServiceNotice(), "Нет связи с рабочим столом: сканы не набираются");
  EXPECT_GT(desktop_->NoticesTold(), told) << "the window was not told";

  desktop_->Sway().Start();
  desktop_->NewEntry("service-entry-2.log");
  ASSERT_TRUE(FocusOn(kEntryTitle));
  SendText("again Жёлтый\r");
  line = desktop_->CurrentEntry().Lines().Next("typed:", 10s);
  ASSERT_TRUE(line) << "nothing arrived";
  EXPECT_EQ(*line, "again Жёлтый");
  EXPECT_EQ(KeyServiceNotice(), "Связь с рабочим столом прерывалась: часть сканов не набрана");
  KeyServicePortClosed();
  EXPECT_EQ(KeyServiceNotice(), "");
}

}  // namespace
}  // namespace wayland_test
