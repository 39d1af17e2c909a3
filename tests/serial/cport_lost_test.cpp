// The open port's device goes away (the pseudo-terminal's master side
// closes): the component tells of it once, on the main thread, lets go of
// the device, and opens again once a device is back under the name.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "serial/device.h"
#include "serial/posix/posix_backend.h"
#include "tests/serial/pty_folder.h"
#include "tests/serial/serial_fixture.h"

namespace serial_test {
namespace {

class LostTest : public SerialTest {};

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

TEST(LostErrorTest, OnlyErrorsOfAGoneDeviceCountAsLost) {
  const struct {
    int error;
    bool lost;
  } cases[] = {{EIO, true},     {ENXIO, true},   {ENODEV, true},  {EBADF, false},
               {EAGAIN, false}, {EINVAL, false}, {ENOTTY, false}, {EBUSY, false}};
  const std::unique_ptr<serial::Backend> backend = serial::posix::MakeBackend({});
  for (const auto& c : cases) {
    EXPECT_EQ(backend->IsDeviceLostError(c.error), c.lost) << c.error;
  }
}

TEST_F(LostTest, AHangUpIsReportedOnceOnTheMainThreadAndTheDeviceIsLetGoAtOnce) {
  struct Case {
    const char* name;
    bool bytes_pending;  // unread bytes in the queue when the line goes
  };
  for (const Case c : {Case{"idle", false}, Case{"with bytes pending", true}}) {
    SCOPED_TRACE(c.name);
    PtyFolder folder({"ttyACM0"});
    const int before_open = OpenDescriptors();
    TComPort port(nullptr);
    Reception reception;
    reception.read = false;
    reception.Bind(port);
    int reports = 0;
    bool off_main_thread = false;
    port.OnDeviceLost = [&](TObject* sender) {
      EXPECT_EQ(sender, &port);
      if (!Application->IsMainThread()) off_main_thread = true;
      EXPECT_FALSE(port.Connected());
      ++reports;
    };
    port.Open();
    const int while_open = OpenDescriptors();
    if (c.bytes_pending) {
      folder["ttyACM0"].Write("pending");
      ASSERT_TRUE(ServeUntil([&] { return reception.calls.size() == 1; }));
    }
    folder["ttyACM0"].HangUp();
    ASSERT_TRUE(ServeUntil([&] { return reports > 0; }));
    ServeFor(200ms);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(off_main_thread);
    EXPECT_FALSE(port.Connected());
    // The tty's descriptor went with the report (the master's went with
    // the hang-up); the rest goes with the next opening or close.
    EXPECT_EQ(OpenDescriptors(), while_open - 2);
    port.Close();
    EXPECT_EQ(OpenDescriptors(), before_open - 1);
  }
}

TEST_F(LostTest, OpensAgainOnceADeviceIsBackUnderTheName) {
  PtyFolder folder({"ttyACM0"});
  TComPort port(nullptr);
  Reception reception;
  reception.Bind(port);
  int reports = 0;
  port.OnDeviceLost = [&](TObject*) { ++reports; };
  port.Open();
  folder["ttyACM0"].HangUp();
  ASSERT_TRUE(ServeUntil([&] { return reports == 1; }));

  // A fresh pseudo-terminal under the same name.
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  serial::posix::UniqueFd master_fd(master);
  serial::posix::UniqueFd slave_fd(slave);
  const std::filesystem::path link = std::filesystem::path(folder.path()) / "ttyACM0";
  std::filesystem::remove(link);
  std::filesystem::create_symlink(ttyname(slave), link);

  port.Open();
  ASSERT_TRUE(port.Connected());
  ASSERT_EQ(write(master, "back", 4), 4);
  ASSERT_TRUE(ServeUntil([&] { return reception.received == "back"; }));
  port.Close();
  EXPECT_EQ(reports, 1);
}

TEST_F(LostTest, ACloseBeforeTheReportSwallowsIt) {
  PtyFolder folder({"ttyACM0"});
  TComPort port(nullptr);
  int reports = 0;
  port.OnDeviceLost = [&](TObject*) { ++reports; };
  port.Open();
  folder["ttyACM0"].HangUp();
  // No hand-off is served before the close: the loss, if the watcher saw it
  // already, reaches the close, which asked for the port to go anyway.
  port.Close();
  ServeFor(200ms);
  EXPECT_EQ(reports, 0);
  EXPECT_FALSE(port.Connected());
}

}  // namespace
}  // namespace serial_test
