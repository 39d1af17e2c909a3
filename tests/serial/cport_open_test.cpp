// Opening, closing and naming the port: line settings, exclusivity, the
// console, failures and their texts, SetPort and release.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "serial/posix/console.h"
#include "tests/serial/pty_folder.h"
#include "tests/serial/serial_fixture.h"

namespace serial_test {
namespace {

// Runs `open` and returns the EComPort it throws (fails the test if none).
template <class F>
EComPort OpenFailure(F&& open) {
  try {
    open();
  } catch (const EComPort& e) {
    return e;
  }
  ADD_FAILURE() << "the opening did not fail";
  return EComPort("", 0);
}

std::string OpenText(int error) {
  return "Unable to open com port (win error code: " + std::to_string(error) + ")";
}

using OpenTest = SerialTest;

TEST_F(OpenTest, AppliesTheLineSettingsTheDeviceSees) {
  PtyFolder folder({"ttyACM0"});
  // Whatever the device was left with by its last user, with every setting
  // the port must undo.
  termios dirty = folder["ttyACM0"].Settings();
  dirty.c_cflag = (dirty.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB | CRTSCTS;
  dirty.c_cflag &= ~(CLOCAL | CREAD);
  dirty.c_iflag |= IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL;
  dirty.c_lflag |= ICANON | ECHO | ECHONL | ISIG | IEXTEN;
  dirty.c_oflag |= OPOST;
  dirty.c_cc[VMIN] = 5;
  dirty.c_cc[VTIME] = 3;
  cfsetispeed(&dirty, B1200);
  cfsetospeed(&dirty, B1200);
  folder["ttyACM0"].SetSettings(dirty);

  TComPort port(nullptr);
  EXPECT_EQ(port.Port(), "COM1");
  EXPECT_FALSE(port.Connected());
  port.Open();
  ASSERT_TRUE(port.Connected());

  const termios t = folder["ttyACM0"].Settings();
  EXPECT_EQ(cfgetispeed(&t), B9600);
  EXPECT_EQ(cfgetospeed(&t), B9600);
  // 8N1, receiver on, modem control lines ignored, no hardware flow control.
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
  // No software flow control, no parity check, nothing translated or
  // stripped on the way in.
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL),
            0u);
  // Raw: no line editing, echo or signals; output untouched.
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  // A read returns at once with what is there.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);

  port.Close();
  EXPECT_FALSE(port.Connected());
}

TEST_F(OpenTest, OpenAndCloseAreIdempotentAndRepeatable) {
  PtyFolder folder({"ttyACM0"});
  TComPort port(nullptr);
  port.Close();  // not connected: nothing happens
  for (int round = 0; round < 3; ++round) {
    port.SetConnected(true);
    port.Open();  // connected: nothing happens
    EXPECT_TRUE(port.Connected());
    port.SetConnected(false);
    port.Close();
    EXPECT_FALSE(port.Connected());
  }
}

TEST_F(OpenTest, OpensExclusivelyAndAgainOnceFree) {
  PtyFolder folder({"ttyACM0"});
  TComPort first(nullptr);
  TComPort second(nullptr);
  first.Open();

  const EComPort refused = OpenFailure([&] { second.Open(); });
  // Refused by the kernel (TIOCEXCL, for non-root) or by the lock.
  EXPECT_TRUE(refused.ErrorCode() == EBUSY || refused.ErrorCode() == EWOULDBLOCK)
      << refused.ErrorCode();
  EXPECT_EQ(refused.what(), OpenText(refused.ErrorCode()));
  EXPECT_FALSE(second.Connected());
  EXPECT_TRUE(first.Connected());

  first.Close();
  second.Open();
  EXPECT_TRUE(second.Connected());
  // And the other way round: the refusal changed nothing for the holder.
  const EComPort refused_again = OpenFailure([&] { first.Open(); });
  EXPECT_EQ(refused_again.what(), OpenText(refused_again.ErrorCode()));
  second.Close();
}

TEST_F(OpenTest, FailsToOpenWhatIsNotThereOrNotATerminal) {
  PtyFolder folder({"ttyACM0"});
  std::ofstream(folder.path() + "/ttyACM1") << "a plain file\n";  // COM2
  std::filesystem::create_symlink(folder.path() + "/nowhere", folder.path() + "/ttyACM2");

  struct Case {
    const char* port;
    int error;  // 0: any error number
  };
  const Case cases[] = {
      {"COM4", ENOENT},  // no such device
      {"COM3", ENOENT},  // dangling link
      {"COM2", 0},       // not a terminal
  };
  for (const Case& c : cases) {
    TComPort port(nullptr);
    port.SetPort(c.port);
    const EComPort failure = OpenFailure([&] { port.Open(); });
    if (c.error != 0) {
      EXPECT_EQ(failure.ErrorCode(), c.error) << c.port;
    }
    EXPECT_EQ(failure.what(), OpenText(failure.ErrorCode())) << c.port;
    EXPECT_FALSE(port.Connected()) << c.port;
    port.Close();  // not connected: nothing happens
  }
}

TEST_F(OpenTest, NeverOpensTheConsole) {
  // A stand-in for /sys/class/tty in which COM13's pseudo-terminal is the
  // second of two consoles.
  PtyFolder folder({"ttyS0", "ttyS1"});
  const std::filesystem::path tty_class = folder.path() + "/class";
  std::filesystem::create_directories(tty_class / "console");
  std::filesystem::create_directories(tty_class / "ttyFAKE0");
  std::filesystem::create_directories(tty_class / "ttyFAKE1");
  std::ofstream(tty_class / "console/active") << "ttyFAKE0 ttyFAKE1\n";
  std::ofstream(tty_class / "ttyFAKE0/dev") << "1:3\n";  // /dev/null's number: a character device
  struct stat console {};
  ASSERT_EQ(::stat(folder["ttyS0"].slave_path().c_str(), &console), 0);
  std::ofstream(tty_class / "ttyFAKE1/dev")
      << major(console.st_rdev) << ":" << minor(console.st_rdev) << "\n";
  serial::posix::Paths paths = folder.paths();
  paths.tty_class = tty_class.string();
  folder.SetPaths(paths);

  TComPort port(nullptr);
  port.SetPort("COM13");
  const EComPort refused = OpenFailure([&] { port.Open(); });
  EXPECT_EQ(refused.what(), OpenText(EBUSY));
  EXPECT_FALSE(port.Connected());
  // Not even opened: the console keeps its own (canonical) settings.
  EXPECT_NE(folder["ttyS0"].Settings().c_lflag & ICANON, 0u);

  // Its neighbour is an ordinary port.
  port.SetPort("COM14");
  port.Open();
  EXPECT_TRUE(port.Connected());
  port.Close();
}

// Against this machine's real console list; looks at device files only.
TEST(ConsoleDevice, RecognisesThisMachinesConsolesAndNothingElse) {
  const serial::posix::Paths kMachinePaths{};  // sysfs and /dev as they are
  std::ifstream active("/sys/class/tty/console/active");
  std::string name;
  int consoles = 0;
  while (active >> name) {
    if (!std::filesystem::exists("/dev/" + name)) continue;
    EXPECT_TRUE(serial::posix::IsConsoleDevice("/dev/" + name, kMachinePaths)) << name;
    ++consoles;
  }
  if (consoles == 0) GTEST_SKIP() << "no console device listed";
  EXPECT_FALSE(serial::posix::IsConsoleDevice("/dev/null", kMachinePaths));
  EXPECT_FALSE(serial::posix::IsConsoleDevice("/nonexistent", kMachinePaths));
}

TEST_F(OpenTest, SetPortRenamesAndReopensAConnectedPort) {
  PtyFolder folder({"ttyACM0", "ttyACM2"});
  TComPort port(nullptr);
  Reception reception;
  reception.Bind(port);

  port.SetPort("3");  // closed: only the name changes
  EXPECT_EQ(port.Port(), "COM3");
  EXPECT_FALSE(port.Connected());
  port.SetPort("LPT1");
  EXPECT_EQ(port.Port(), "COM1");
  port.Open();

  port.SetPort("com3");
  EXPECT_EQ(port.Port(), "COM3");
  EXPECT_TRUE(port.Connected());
  // Now on the new device, and the old one is free.
  folder["ttyACM2"].Write("on COM3");
  EXPECT_TRUE(ServeUntil([&] { return reception.received == "on COM3"; }));
  TComPort other(nullptr);
  other.Open();  // COM1
  EXPECT_TRUE(other.Connected());
  other.Close();

  // The same name again changes nothing: a reopening would have
  // discarded the byte left unread here.
  reception.read = false;
  folder["ttyACM2"].Write("x");
  ASSERT_TRUE(ServeUntil([&] { return reception.calls.size() == 2; }));
  port.SetPort("COM3");
  EXPECT_TRUE(port.Connected());
  reception.read = true;
  folder["ttyACM2"].Write("y");
  ASSERT_TRUE(ServeUntil([&] { return reception.calls.size() == 3; }));
  EXPECT_EQ(reception.calls.back().bytes, "xy");
  port.Close();
}

TEST_F(OpenTest, ReleaseClosesAConnectedPort) {
  PtyFolder folder({"ttyACM0"});
  {
    TComPort port(nullptr);
    port.Open();
  }
  TComponent owner(nullptr);
  TComPort& owned = TComponent::Create<TComPort>(owner);
  owned.Open();  // free again after the release above
  EXPECT_TRUE(owned.Connected());
  owner.FreeOwned(&owned);
  TComPort after(nullptr);
  after.Open();  // and again after the owner let go
  EXPECT_TRUE(after.Connected());
}

TEST_F(OpenTest, ReadingAClosedPortFails) {
  PtyFolder folder({});  // the backend that tells the system's error number
  TComPort port(nullptr);
  std::string bytes = "old";
  try {
    port.ReadStr(bytes, 10);
    ADD_FAILURE() << "no failure";
  } catch (const EComPort& e) {
    EXPECT_EQ(std::string(e.what()),
              "ReadFile function failed (win error code: " + std::to_string(EBADF) + ")");
  }
}

}  // namespace
}  // namespace serial_test
