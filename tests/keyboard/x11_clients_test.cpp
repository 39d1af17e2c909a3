// Characters typed on spare keycodes, and through AltGr, must arrive as
// themselves in real clients, which read the keymap lazily after each
// mapping notice: xterm (Xlib) and a GTK entry, on every layout users have.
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
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "keyboard/key_service_owner.h"
#include "keyboard/keyboard.h"
#include "tests/keyboard/layout_payloads.h"
#include "tests/support/unique_fd.h"
#include "tests/support/xkb_control.h"
#include "tests/support/xvfb_environment.h"

extern char** environ;

namespace {

// The X11 services, made at the first text (on the test display) and kept
// for the whole program, as the program keeps them.
keyboard::KeyServiceOwner keys_in_use(keyboard::CreateKeyService);

const testing::Environment* const kXvfb =
    testing::AddGlobalTestEnvironment(std::make_unique<test_support::XvfbEnvironment>().release());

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
using keyboard_test::kPayloads;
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
  for (const Payload& payload : kPayloads) {
    TypePayload(payload);
    EXPECT_EQ(entry.ReadLine(), payload.expected) << payload.name;
  }
}

TEST_P(X11ClientsTest, XtermGetsEveryPayload) {
  const std::filesystem::path folder = testing::TempDir() + "xterm-" + GetParam().name;
  std::filesystem::create_directories(folder);
  const std::filesystem::path received = folder / "received";
  std::filesystem::remove(received);
  setenv("LC_ALL", "C.UTF-8", 1);
  // The terminal's program writes what it gets to a file, raw: no line
  // editing, no echo. The file appears once the terminal is raw.
  Child terminal({"xterm", "-geometry", "80x10+0+0", "-u8", "-e", "sh", "-c",
                  "stty raw -echo; exec cat > '" + received.string() + "'"});
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(received) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(std::filesystem::exists(received)) << "xterm did not start";
  // No window manager gives the focus on a bare X server.
  Child focus({"sh", "-c",
               "xdotool windowfocus --sync $(xdotool search --sync --onlyvisible --class xterm "
               "| head -1) && echo focused"});
  ASSERT_EQ(focus.ReadLine(), "focused");

  std::string expected;
  for (const Payload& payload : kPayloads) {
    TypePayload(payload);
    expected += payload.expected + "\x1b";
  }
  std::string got;
  while (Clock::now() < deadline + std::chrono::seconds(10)) {
    std::ifstream file(received, std::ios::binary);
    got.assign(std::istreambuf_iterator<char>(file), {});
    if (got.size() >= expected.size()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, X11ClientsTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) {
                           return info.param.name;
                         });

}  // namespace
