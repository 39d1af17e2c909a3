// Characters typed on spare keycodes, through AltGr and through another group
// of the keymap must arrive as themselves in real clients, which read the
// keymap on their own after each mapping notice: xterm (Xlib), a GTK entry
// and Chromium (which translates its keys through GTK's keymap, kept on
// another connection than the keys), on every layout users have.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "keyboard/key_service_owner.h"
#include "keyboard/keyboard.h"
#include "tests/keyboard/layout_payloads.h"
#include "tests/keyboard/x11_key_services.h"
#include "tests/support/unique_fd.h"
#include "tests/support/xkb_control.h"

extern char** environ;

namespace {

x11_test::KeyServices* const keys_in_use = x11_test::AddDisplayAndKeyServices();

using Clock = std::chrono::steady_clock;
using test_support::UniqueFd;

std::string Display() {
  return getenv("DISPLAY");
}

// A child process with its stdin and stdout on pipes; killed and reaped on
// destruction.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    stdin_ = UniqueFd(in[1]);
    stdout_ = UniqueFd(out[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const int failed = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (failed != 0) throw std::runtime_error("cannot start " + argv[0]);
  }
  ~Child() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line of its output, without the line end; empty on timeout.
  std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (true) {
      const auto end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return {};
      pollfd watched{stdout_.get(), POLLIN, 0};
      if (poll(&watched, 1, int(left.count())) <= 0) continue;
      char chunk[512];
      const ssize_t got = read(stdout_.get(), chunk, sizeof chunk);
      if (got <= 0) return {};
      buffer_.append(chunk, size_t(got));
    }
  }

 private:
  pid_t pid_ = 0;
  UniqueFd stdin_;
  UniqueFd stdout_;
  std::string buffer_;
};

using keyboard_test::kLayouts;
using keyboard_test::Layout;
using keyboard_test::Payload;

class X11ClientsTest : public testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    test_support::SetXkbLayouts(Display(), GetParam().layouts, GetParam().variants);
    test_support::SetCapsLock(Display(), false);
  }

  // Types each payload and an Escape after it.
  static void TypePayload(const Payload& payload) {
    SendText(payload.prefix);
    SendKeys(payload.bytes + "\x1b");
  }
};

TEST_P(X11ClientsTest, GtkEntryGetsEveryPayload) {
  setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
  Child entry({GTK_ENTRY_ECHO});
  ASSERT_EQ(entry.ReadLine(), "ready");
  for (const Payload& payload : keyboard_test::X11Payloads()) {
    TypePayload(payload);
    EXPECT_EQ(entry.ReadLine(), payload.expected) << payload.name;
  }
}

// An xterm whose program writes what the terminal gets to a file, raw: no
// line editing, no echo. Has the focus once made.
class RawXterm {
 public:
  explicit RawXterm(const std::string& name)
      : folder_(testing::TempDir() + "xterm-" + name), received_(folder_ / "received") {
    std::filesystem::create_directories(folder_);
    std::filesystem::remove(received_);
    setenv("LC_ALL", "C.UTF-8", 1);
    terminal_ = std::make_unique<Child>(
        std::vector<std::string>{"xterm", "-geometry", "80x10+0+0", "-u8", "-e", "sh", "-c",
                                 "stty raw -echo; exec cat > '" + received_.string() + "'"});
  }

  // Waits for the file, which appears once the terminal is raw, and gives
  // the terminal the focus (no window manager does on a bare X server).
  // Says what failed; empty when all went well.
  std::string Start() {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(received_) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!std::filesystem::exists(received_)) return "xterm did not start";
    Child focus({"sh", "-c",
                 "xdotool windowfocus --sync $(xdotool search --sync --onlyvisible --class xterm "
                 "| head -1) && echo focused"});
    return focus.ReadLine() == "focused" ? "" : "xterm could not be focused";
  }

  // What the terminal got, once it is `size` bytes or no more comes.
  std::string Received(size_t size) const {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    std::string got;
    while (Clock::now() < deadline) {
      std::ifstream file(received_, std::ios::binary);
      got.assign(std::istreambuf_iterator<char>(file), {});
      if (got.size() >= size) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return got;
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path received_;
  std::unique_ptr<Child> terminal_;
};

// GTK entries and Chromium drop control characters: the separators arrive
// as nothing, and nothing else comes of them (no shortcut, no lost
// neighbour). A marking code is typed there without its GS.
std::string WithoutSeparators(const std::string& text) {
  std::string kept;
  for (const char c : text) {
    if (std::string_view(keyboard_test::kSeparators).find(c) == std::string_view::npos) kept += c;
  }
  return kept;
}

TEST_P(X11ClientsTest, GtkEntryDropsTheSeparatorsOnly) {
  setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
  Child entry({GTK_ENTRY_ECHO});
  ASSERT_EQ(entry.ReadLine(), "ready");
  SendText(std::string(keyboard_test::kSeparators) + " ");
  SendKeys(keyboard_test::kMarkingCode + "\x1b");
  EXPECT_EQ(entry.ReadLine(), " " + WithoutSeparators(keyboard_test::kMarkingCode));
}

TEST_P(X11ClientsTest, XtermGetsEveryPayload) {
  RawXterm terminal(GetParam().name);
  const std::string failure = terminal.Start();
  ASSERT_EQ(failure, "");

  std::string expected;
  for (const Payload& payload : keyboard_test::X11Payloads()) {
    TypePayload(payload);
    expected += payload.expected + "\x1b";
  }
  EXPECT_EQ(terminal.Received(expected.size()), expected);
}

// A terminal receives the separators of barcode data as the bytes: a
// marking code keeps its GS, from the port and from the prefix alike.
TEST_P(X11ClientsTest, XtermGetsTheMarkingCode) {
  RawXterm terminal(std::string("marking-") + GetParam().name);
  const std::string failure = terminal.Start();
  ASSERT_EQ(failure, "");

  SendText(std::string(keyboard_test::kSeparators) + " ");
  SendKeys(keyboard_test::kMarkingCode + "\x1b");
  const std::string expected =
      std::string(keyboard_test::kSeparators) + " " + keyboard_test::kMarkingCode + "\x1b";
  EXPECT_EQ(terminal.Received(expected.size()), expected);
}

// An input field in Chromium that reports each line on Enter, through the
// browser's log on stderr. Started once for the whole table of layouts: it
// follows each layout change as any user's browser does.
class ChromiumField {
 public:
  explicit ChromiumField(const std::filesystem::path& profile)
      : browser_((
            setenv("CHROMIUM_PAGE", PageUrl().c_str(), 1),
            std::vector<std::string>{
                "sh", "-c",
                "exec chromium --no-sandbox --ozone-platform=x11 --user-data-dir='" +
                    profile.string() +
                    "' --no-first-run --no-default-browser-check --disable-gpu "
                    "--disable-background-networking --disable-component-update "
                    "--disable-sync --disable-quic --enable-logging=stderr --v=0 "
                    "--window-position=0,0 --window-size=800,300 --app=\"$CHROMIUM_PAGE\" 2>&1"})) {
  }

  // Waits for the page, focuses the browser's window and checks that a typed
  // line arrives. Says what failed; empty when all went well.
  std::string Start() {
    if (ReadReport(std::chrono::seconds(60)) != "READY") return "the page never loaded";
    Child focus({"sh", "-c",
                 "xdotool windowfocus --sync $(xdotool search --sync --onlyvisible --class "
                 "chromium | head -1) && echo focused"});
    if (focus.ReadLine() != "focused") return "its window could not be focused";
    // Keys that come before the page has the focus are lost: try again,
    // with a word of its own each time, until one comes back whole.
    std::string line;
    for (int attempt = 0; attempt < 5; ++attempt) {
      const std::string word = "ready" + std::to_string(attempt);
      SendKeys(word + "\r");
      do {
        line = ReadLine();
      } while (!line.empty() && line != word);
      if (line == word) return "";
    }
    return "no typed line came back";
  }

  // The next line the field reported; empty on timeout.
  std::string ReadLine() {
    const std::string report = ReadReport(std::chrono::seconds(30));
    return report.starts_with("LINE ") ? UriDecoded(report.substr(5)) : std::string();
  }

 private:
  static std::string PageUrl() {
    // The text goes into the log URI-encoded: the log is not sure to keep
    // every character as it is.
    return "data:text/html;charset=utf-8,"
           "<input id=f autofocus style=width:90%25><script>"
           "const f=document.getElementById('f');"
           "f.addEventListener('keydown',e=>{if(e.key==='Enter'){"
           "console.log('LINE '+encodeURIComponent(f.value));f.value='';e.preventDefault();}});"
           "addEventListener('load',()=>{f.focus();console.log('READY');});"
           "</script>";
  }

  static std::string UriDecoded(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size()) {
        decoded += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += text[i];
      }
    }
    return decoded;
  }

  // The next console message of the page, without its quotes.
  std::string ReadReport(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      const std::string line = browser_.ReadLine(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
      const auto console = line.find(":CONSOLE");
      if (console == std::string::npos) continue;
      const auto open = line.find('"', console);
      const auto close = line.find('"', open + 1);
      if (open != std::string::npos && close != std::string::npos) {
        return line.substr(open + 1, close - open - 1);
      }
    }
    return {};
  }

  Child browser_;
};

class ChromiumClientTest : public X11ClientsTest {
 protected:
  static void SetUpTestSuite() {
    if (!ChromiumInstalled()) return;
    // A profile of its own: tests run in parallel, and a second Chromium on
    // the same profile would hand its page to the first and end.
    profile_ = testing::TempDir() + "chromium-" + std::to_string(getpid());
    std::filesystem::remove_all(profile_);
    test_support::SetXkbLayouts(Display(), "us");
    field_ = std::make_unique<ChromiumField>(profile_);
    start_failure_ = field_->Start();
    if (!start_failure_.empty()) field_.reset();
  }
  static void TearDownTestSuite() {
    field_.reset();
    // What Chromium's helper processes still write as they end may stay.
    std::error_code ignored;
    if (!profile_.empty()) std::filesystem::remove_all(profile_, ignored);
  }

  static bool ChromiumInstalled() { return system("command -v chromium >/dev/null") == 0; }

  static std::filesystem::path profile_;
  static std::unique_ptr<ChromiumField> field_;
  static std::string start_failure_;
};

std::filesystem::path ChromiumClientTest::profile_;
std::unique_ptr<ChromiumField> ChromiumClientTest::field_;
std::string ChromiumClientTest::start_failure_;

TEST_P(ChromiumClientTest, ChromiumDropsTheSeparatorsOnly) {
  if (!ChromiumInstalled()) GTEST_SKIP() << "chromium is not installed: Chromium cases left out";
  ASSERT_TRUE(field_) << "Chromium: " << start_failure_;
  SendText(std::string(keyboard_test::kSeparators) + " ");
  SendKeys(keyboard_test::kMarkingCode + "\r");
  EXPECT_EQ(field_->ReadLine(), " " + WithoutSeparators(keyboard_test::kMarkingCode));
}

TEST_P(ChromiumClientTest, ChromiumGetsEveryPayload) {
  if (!ChromiumInstalled()) GTEST_SKIP() << "chromium is not installed: Chromium cases left out";
  ASSERT_TRUE(field_) << "Chromium: " << start_failure_;
  for (const Payload& payload : keyboard_test::X11Payloads()) {
    SendText(payload.prefix);
    SendKeys(payload.bytes + "\r");
    EXPECT_EQ(field_->ReadLine(), payload.expected) << payload.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ChromiumClientTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) {
                           return info.param.name;
                         });

INSTANTIATE_TEST_SUITE_P(Layouts, X11ClientsTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) {
                           return info.param.name;
                         });

}  // namespace
