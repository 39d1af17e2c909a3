// The key services chosen where a session bus answers but has no
// remote-desktop portal on it: the same as with no bus at all. (Apart from
// the other keyboard tests: GLib's bus thread is not built for the thread
// sanitizer, which would report its own inner workings.)
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "keyboard/desktop/desktop_keys.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kNoWayIn[] = "Ввод невозможен: Wayland без виртуальной клавиатуры, X11 нет";

// A session bus of the test's own with no services to start: no portal.
class BareBus {
 public:
  BareBus() {
    std::string pattern = (fs::temp_directory_path() / "comwedge-bus-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    std::ofstream(folder_ + "/bus.conf")
        << "<busconfig><type>session</type><listen>unix:path=" << folder_
        << "/socket</listen><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    pid_ = fork();
    if (pid_ == 0) {
      const std::string config = "--config-file=" + folder_ + "/bus.conf";
      execl("/usr/bin/dbus-daemon", "dbus-daemon", config.c_str(), "--nofork", nullptr);
      _exit(127);
    }
    for (int i = 0; i < 200 && !fs::exists(folder_ + "/socket"); ++i) {
      std::this_thread::sleep_for(10ms);
    }
  }
  ~BareBus() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Address() const { return "unix:path=" + folder_ + "/socket"; }

 private:
  std::string folder_;
  pid_t pid_ = -1;
};

TEST(DesktopChoiceTest, ASessionBusWithoutThePortalIsNoWayIn) {
  const BareBus bus;
  setenv("WAYLAND_DISPLAY", "comwedge-no-such-compositor", 1);
  unsetenv("DISPLAY");
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
  const std::unique_ptr<keyboard::KeyService> keys = keyboard::desktop::CreateDesktopKeyService();
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->Notice(), kNoWayIn);
  // The port's opening and closing ask nothing of anyone here.
  keys->PortOpened();
  keys->PortClosed();
  EXPECT_EQ(keys->Notice(), kNoWayIn);
}

}  // namespace
