// Ports that other programs hold: lock files in the lock folder, and
// processes that merely have the device open.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/serial/holder_process.h"
#include "tests/serial/pty_folder.h"
#include "tests/serial/serial_fixture.h"

namespace serial_test {
namespace {

namespace fs = std::filesystem;

// Runs `open` and returns the error number of the EComPort it throws (fails
// the test if none).
template <class F>
int OpenFailure(F&& open) {
  try {
    open();
  } catch (const EComPort& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unable to open com port (win error code: " + std::to_string(e.ErrorCode()) + ")");
    return e.ErrorCode();
  }
  ADD_FAILURE() << "the opening did not fail";
  return 0;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string LockText(pid_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

// Whether the port was left as a freshly made pseudo-terminal is: canonical
// mode on, which every opening switches off.
bool Untouched(const FakeLine& line) {
  return (line.Settings().c_lflag & ICANON) != 0;
}

using HolderTest = SerialTest;

// A process that has the device open, found through /proc. Root gets past
// another opener's exclusive flag, so even that case rests on /proc.
TEST_F(HolderTest, RefusesADeviceAnotherProcessHasOpen) {
  struct Case {
    const char* name;
    Holding holding;
  };
  const Case cases[] = {
      {"this user", {}},
      {"nobody", {.as_nobody = true}},
      {"nobody, exclusive", {.as_nobody = true, .exclusive = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.holding.as_nobody && ::geteuid() != 0) {
      std::printf("skipped \"%s\": only root can start a process as another user\n", c.name);
      continue;
    }
    PtyFolder folder({"ttyACM0"});
    FakeLine& line = folder["ttyACM0"];
    // Every user may open this one.
    ASSERT_EQ(::chmod(line.slave_path().c_str(), 0666), 0);
    TComPort port(nullptr);
    {
      HolderProcess holder(line.slave_path(), c.holding);

      EXPECT_EQ(OpenFailure([&] { port.Open(); }), EBUSY);
      EXPECT_FALSE(port.Connected());
      // Refused before anything was changed: line settings, the holder's
      // own exclusive flag (or its absence), no lock file of ours left.
      EXPECT_TRUE(Untouched(line));
      EXPECT_EQ(line.IsExclusive(), c.holding.exclusive);
      EXPECT_FALSE(fs::exists(folder.path() + "/LCK..ttyACM0"));
    }
    // Once the holder has gone the port opens (root passes the exclusive
    // flag the holder left on the tty, which outlives it here).
    port.Open();
    EXPECT_TRUE(port.Connected());
    port.Close();
  }
}

TEST_F(HolderTest, HonoursLockFilesAndRemovesStaleOnes) {
  const pid_t self = ::getpid();
  HolderProcess alive("");  // a live process that holds nothing
  int32_t binary_pid = alive.pid();
  const std::string binary(reinterpret_cast<const char*>(&binary_pid), sizeof binary_pid);

  struct Case {
    const char* name;
    std::string text;  // what the lock file holds
    bool old;          // last written an hour ago
    bool refused;
  };
  const Case cases[] = {
      {"live process", LockText(alive.pid()), false, true},
      {"live process, no padding", std::to_string(alive.pid()) + "\n", false, true},
      {"live process, old binary form", binary, false, true},
      {"gone process", LockText(GoneProcess()), false, false},
      {"gone process, old", LockText(GoneProcess()), true, false},
      {"no process number, being written", "", false, true},
      {"no process number, left over", "garbage\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyFolder folder({"ttyACM0"});
    const fs::path lock = folder.path() + "/LCK..ttyACM0";
    std::ofstream(lock, std::ios::binary) << c.text;
    if (c.old) {
      fs::last_write_time(lock, fs::last_write_time(lock) - std::chrono::hours(1));
    }
    TComPort port(nullptr);
    if (c.refused) {
      EXPECT_EQ(OpenFailure([&] { port.Open(); }), EBUSY);
      EXPECT_FALSE(port.Connected());
      // Not even opened, and the other program's lock is left alone.
      EXPECT_TRUE(Untouched(folder["ttyACM0"]));
      EXPECT_EQ(ReadFile(lock), c.text);
      continue;
    }
    port.Open();
    EXPECT_TRUE(port.Connected());
    // The stale lock was replaced by ours, in the usual form.
    EXPECT_EQ(ReadFile(lock), LockText(self));
    port.Close();
    EXPECT_FALSE(fs::exists(lock));
  }
}

TEST_F(HolderTest, TakesItsLockWhileOpenAndLeavesNoneBehind) {
  PtyFolder folder({"ttyACM0"});
  std::ofstream(folder.path() + "/ttyACM1") << "a plain file\n";  // COM2: not a terminal
  const fs::path com1_lock = folder.path() + "/LCK..ttyACM0";
  TComPort first(nullptr);
  TComPort second(nullptr);

  first.Open();
  EXPECT_EQ(ReadFile(com1_lock), LockText(::getpid()));
  // A second port of this process is refused and leaves the first's lock.
  EXPECT_NE(OpenFailure([&] { second.Open(); }), 0);
  EXPECT_EQ(ReadFile(com1_lock), LockText(::getpid()));
  first.Close();
  EXPECT_FALSE(fs::exists(com1_lock));

  // Failed openings take their lock away again; ports that are not there
  // get none at all.
  for (const char* name : {"COM2", "COM3"}) {
    SCOPED_TRACE(name);
    second.SetPort(name);
    EXPECT_NE(OpenFailure([&] { second.Open(); }), 0);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2)
      << "only ttyACM0 and ttyACM1";

  // Without a lock folder, or with one we may not write to, the port
  // still opens.
  for (const std::string& lock_folder : {folder.path() + "/missing", std::string("/proc")}) {
    SCOPED_TRACE(lock_folder);
    serial::posix::Paths paths = folder.paths();
    paths.lock = lock_folder;
    folder.SetPaths(paths);
    first.Open();
    EXPECT_TRUE(first.Connected());
    first.Close();
  }
}

}  // namespace
}  // namespace serial_test
