// DTR and RTS are held off while the port is open, against the modem-line
// model of modem_lines.c (pseudo-terminals have no lines of their own).
#include <fcntl.h>
#include <sys/ioctl.h>

#include "serial/posix/unique_fd.h"
#include "tests/serial/modem_lines.h"
#include "tests/serial/pty_folder.h"
#include "tests/serial/serial_fixture.h"

namespace serial_test {
namespace {

using ModemLinesTest = SerialTest;

int Lines(int fd) {
  int lines = 0;
  EXPECT_EQ(::ioctl(fd, TIOCMGET, &lines), 0);
  return lines;
}

TEST_F(ModemLinesTest, OpeningDropsDtrAndRtsAndNothingRaisesThemAgain) {
  struct Case {
    const char* name;
    int before;  // the lines as the device's last user (or its open) left them
  };
  const Case cases[] = {
      {"both up", TIOCM_DTR | TIOCM_RTS},
      {"DTR up", TIOCM_DTR},
      {"RTS up", TIOCM_RTS},
      {"both down", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyFolder folder({"ttyACM0"});
    FakeLine& line = folder["ttyACM0"];
    // A second descriptor of the device, to look at its lines from outside.
    const serial::posix::UniqueFd device(
        ::open(line.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(device);
    ASSERT_EQ(::ioctl(device.get(), TIOCMSET, &c.before), 0);
    ASSERT_EQ(Lines(device.get()), c.before);
    const int requests_before = modem_line_requests;

    TComPort port(nullptr);
    Reception reception;
    reception.Bind(port);
    port.Open();
    EXPECT_GT(modem_line_requests, requests_before) << "the port never asked for its lines";
    EXPECT_EQ(Lines(device.get()) & (TIOCM_DTR | TIOCM_RTS), 0);

    // Reception, which reads the modem status, leaves them down.
    line.Write("4006381333931\r");
    ASSERT_TRUE(ServeUntil([&] { return reception.received == "4006381333931\r"; }));
    EXPECT_EQ(Lines(device.get()) & (TIOCM_DTR | TIOCM_RTS), 0);
    port.Close();
    EXPECT_EQ(Lines(device.get()) & (TIOCM_DTR | TIOCM_RTS), 0);
  }
}

}  // namespace
}  // namespace serial_test
