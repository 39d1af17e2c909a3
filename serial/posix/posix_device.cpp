// The Linux backend: a COM port is a tty device file (device_path.h), set up
// with termios and watched with epoll.
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include "serial/backend.h"
#include "serial/device.h"
#include "serial/posix/console.h"
#include "serial/posix/device_path.h"
#include "serial/posix/fail.h"
#include "serial/posix/holders.h"
#include "serial/posix/port_lock.h"
#include "serial/posix/posix_backend.h"
#include "serial/posix/unique_fd.h"

namespace serial {
namespace {

using posix::ThrowErrno;
using posix::UniqueFd;

// Tags that tell the two sources of wakeups apart in epoll_event.data.
constexpr uint32_t kTagDevice = 1;
constexpr uint32_t kTagStop = 2;

// Pseudo-terminals and some USB adapters have no modem lines; their drivers
// answer the modem-line ioctls with ENOTTY (no handler at all) or EINVAL.
// There is nothing to drop or read there, which is as good as success.
bool LacksModemLines(int error) {
  return error == ENOTTY || error == EINVAL;
}

class PosixDevice final : public Device {
 public:
  PosixDevice(posix::PortLock lock, UniqueFd tty, UniqueFd stop, UniqueFd epoll)
      : lock_(std::move(lock)),
        tty_(std::move(tty)),
        stop_(std::move(stop)),
        epoll_(std::move(epoll)) {}

  ~PosixDevice() override {
    // TIOCEXCL is a flag of the tty, not of our descriptor. On a
    // pseudo-terminal the tty outlives our close for as long as its master
    // side is open, and the flag would go on refusing other (non-root)
    // openers. The flock goes with the descriptor by itself. After a
    // hang-up this fails with EIO, and then there is nothing left to free.
    if (tty_) ::ioctl(tty_.get(), TIOCNXCL);
  }

  // The Linux tty layer sizes its own buffers; there is nothing to ask for.
  void RecommendQueueSizes() override {}

  void ApplyLineSettings() override {
    termios settings{};
    if (::tcgetattr(tty_.get(), &settings) != 0) ThrowErrno(step::kLineSettings);
    // Raw: no line editing, no echo, no signals, no CR/NL translation, no
    // stripping of the eighth bit; a byte arrives as it was sent.
    ::cfmakeraw(&settings);
    // No parity check or marking (cfmakeraw leaves INPCK), no software flow
    // control in either direction (it clears only IXON).
    settings.c_iflag &= ~(INPCK | PARMRK | IXON | IXOFF | IXANY);
    // 8N1, no hardware flow control; CLOCAL so that the missing carrier of
    // a scanner that does not drive DCD neither blocks nor hangs us up.
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0) {
      ThrowErrno(step::kLineSettings);
    }
    if (::tcsetattr(tty_.get(), TCSANOW, &settings) != 0) ThrowErrno(step::kLineSettings);

    // DTR and RTS held off while the port is open.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(tty_.get(), TIOCMBIC, &lines) != 0 && !LacksModemLines(errno)) {
      ThrowErrno(step::kLineSettings);
    }

    // Every opening starts from an empty input queue, as a freshly opened
    // handle does on Windows. Whatever is there came in before the line
    // was set up: at another speed on a real UART, or, on a pseudo-terminal
    // (whose queue lives as long as its master side), while no one held the
    // port, including bytes that arrived after an earlier watcher had ended.
    if (::tcflush(tty_.get(), TCIFLUSH) != 0) ThrowErrno(step::kLineSettings);
  }

  // Windows' "return at once with what is there" read time-outs: a read
  // never waits, whatever the queue holds. The descriptor is non-blocking as
  // well, which alone would do; VMIN = VTIME = 0 keeps a blocking reader of
  // the same tty (after an inherited descriptor, say) from waiting either.
  void ApplyTimeouts() override {
    termios settings{};
    if (::tcgetattr(tty_.get(), &settings) != 0) ThrowErrno(step::kTimeouts);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(tty_.get(), TCSANOW, &settings) != 0) ThrowErrno(step::kTimeouts);
  }

  // The device was registered with epoll when it was opened (PosixOpener::Open),
  // where a failure can still be reported as a failed opening.
  void StartWatching() override {}

  void ReadModemStatus() override {
    int lines = 0;
    if (::ioctl(tty_.get(), TIOCMGET, &lines) != 0 && !LacksModemLines(errno)) {
      ThrowErrno(step::kModemStatus);
    }
  }

  // The tty keeps up to 4 KB, whatever the component recommends.
  int32_t InputCount() override {
    int count = 0;
    if (::ioctl(tty_.get(), FIONREAD, &count) != 0) ThrowErrno(step::kCount);
    return count;
  }

  int Read(char* buffer, int count) override {
    for (;;) {
      const ssize_t got = ::read(tty_.get(), buffer, static_cast<size_t>(count));
      if (got >= 0) return static_cast<int>(got);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
      ThrowErrno(step::kRead);
    }
  }

  // On Windows this cancels overlapped reads and writes still pending in the
  // driver. Here no transfer is ever in progress: reads are non-blocking and
  // return before the call does, and the program never writes. So there is
  // nothing to abort and nothing that could refuse, which also lets a port
  // whose device has gone (a hung-up tty answers every ioctl with EIO) still
  // be closed.
  void AbortTransfers() override {}

  void Stop() noexcept override {
    const uint64_t one = 1;
    // Can only fail if the counter were about to overflow, which a handful
    // of writes per opening never reaches; the wakeup is there either way.
    [[maybe_unused]] const ssize_t written = ::write(stop_.get(), &one, sizeof one);
  }

  // Edge-triggered: epoll reports the tty once per arrival of data, not for
  // as long as data sits in the queue. Bytes that the handler leaves unread
  // therefore do not wake us again (they come along with the next arrival),
  // so `seen` needs no look here, and the wait needs no time-out and does
  // not spin.
  Wake WaitForEvents(int32_t /*seen*/) override {
    for (;;) {
      epoll_event events[2];
      const int n = ::epoll_wait(epoll_.get(), events, 2, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        // Only a broken descriptor gets here; waiting again would spin.
        throw std::system_error(errno, std::generic_category(), "epoll_wait");
      }
      bool stopped = false;
      bool lost = false;
      for (int i = 0; i < n; ++i) {
        if (events[i].data.u32 == kTagStop) {
          stopped = true;
        } else if ((events[i].events & (EPOLLHUP | EPOLLERR)) != 0) {
          StopWatchingDevice();
          lost = true;
        }
      }
      // The stop signal stays raised (the eventfd is never read), so it is
      // reported by every wait after it came, first.
      if (stopped) return Wake::kStopped;
      // A hung-up tty has dropped its input queue already (reads give end
      // of file), so there is nothing left to announce.
      if (lost) return Wake::kLost;
      if (n > 0) return Wake::kReceived;
    }
  }

  void FinishWatching() noexcept override {
    StopWatchingDevice();
    // Fails with EIO after a hang-up, when there are no queues left.
    ::tcflush(tty_.get(), TCIOFLUSH);
  }

  void Release() noexcept override { tty_.Reset(); }

 private:
  // A hang-up (the master side of a pseudo-terminal closed, a USB adapter
  // pulled out) is final: the descriptor stays readable-with-error for good.
  // Taking the device out of the set makes sure it cannot wake anyone again
  // whatever the driver does.
  void StopWatchingDevice() noexcept {
    if (!watching_device_) return;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, tty_.get(), nullptr);
    watching_device_ = false;
  }

  posix::PortLock lock_;         // goes last, once the device is closed
  UniqueFd tty_;                 // both threads: see Device
  UniqueFd stop_;                // eventfd; written by Stop on any thread
  UniqueFd epoll_;               // watcher thread only, after the opening
  bool watching_device_ = true;  // watcher thread only
};

void Watch(int epoll, int fd, uint32_t events, uint32_t tag) {
  epoll_event event{};
  event.events = events;
  event.data.u32 = tag;
  if (::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) != 0) ThrowErrno(step::kOpen);
}

// Opens for one component; its note of who holds which device is its own.
class PosixOpener final : public PortOpener {
 public:
  explicit PosixOpener(const posix::Paths& paths) : paths_(paths), holders_(paths) {}

  std::unique_ptr<Device> Open(const std::string& port_name) override {
    const std::string path = posix::DevicePath(paths_.device, port_name);
    if (path.empty()) posix::ThrowError(step::kOpen, ENOENT);
    if (posix::IsConsoleDevice(path, paths_)) posix::ThrowError(step::kOpen, EBUSY);

    // Before the open, which already raises DTR and RTS on a real UART: a
    // device whose lock file another program holds is not touched at all. No
    // lock is made for a device that is not there.
    if (::access(path.c_str(), F_OK) != 0) ThrowErrno(step::kOpen);
    posix::PortLock lock = posix::PortLock::Take(paths_.lock, path);

    UniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop) ThrowErrno(step::kOpen);
    UniqueFd epoll(::epoll_create1(EPOLL_CLOEXEC));
    if (!epoll) ThrowErrno(step::kOpen);
    Watch(epoll.get(), stop.get(), EPOLLIN, kTagStop);

    // O_NOCTTY: the tty must never become our controlling terminal, or its
    // hang-up would send us SIGHUP. O_NONBLOCK: neither the open (waiting for
    // carrier on a real UART) nor any read may block.
    UniqueFd tty(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!tty) posix::ThrowOpenErrno(step::kOpen, path);

    // Exclusive use. TIOCEXCL makes the kernel refuse further opens of the
    // tty, but not to root (CAP_SYS_ADMIN), so an advisory flock is taken too,
    // the lock that other serial programs on Linux take as well. The lock
    // comes first and TIOCEXCL last, so that an opener that is refused, or
    // fails on the way, has changed nothing on a tty another program holds.
    if (::flock(tty.get(), LOCK_EX | LOCK_NB) != 0) ThrowErrno(step::kOpen);
    Watch(epoll.get(), tty.get(), EPOLLIN | EPOLLET, kTagDevice);
    int was_exclusive = 0;  // stays 0 where the kernel cannot tell (before 3.8)
    ::ioctl(tty.get(), TIOCGEXCL, &was_exclusive);
    if (::ioctl(tty.get(), TIOCEXCL) != 0) ThrowErrno(step::kOpen);
    // Programs that take neither lock (a terminal program, a modem manager
    // probing a new device) may have had it open before us; from here on only
    // root can still come in. Their own flag, if they set one, stays.
    if (posix::OpenedElsewhere(tty.get(), holders_)) {
      if (was_exclusive == 0) ::ioctl(tty.get(), TIOCNXCL);
      posix::ThrowError(step::kOpen, EBUSY);
    }

    return std::make_unique<PosixDevice>(std::move(lock), std::move(tty), std::move(stop),
                                         std::move(epoll));
  }

 private:
  const posix::Paths& paths_;  // the backend's, which outlives its openers
  posix::HolderNote holders_;
};

class PosixBackend final : public Backend {
 public:
  explicit PosixBackend(posix::Paths paths) : paths_(std::move(paths)) {}

  std::unique_ptr<PortOpener> MakeOpener() const override {
    return std::make_unique<PosixOpener>(paths_);
  }
  int NotOpenErrorCode() const override { return EBADF; }
  bool IsDeviceLostError(int error_code) const override {
    // EIO: every request on a hung-up tty; ENXIO and ENODEV: a device whose
    // driver has let go of it (a USB adapter pulled out under an open file).
    return error_code == EIO || error_code == ENXIO || error_code == ENODEV;
  }

 private:
  const posix::Paths paths_;
};

}  // namespace

std::unique_ptr<Backend> posix::MakeBackend(Paths paths) {
  return std::make_unique<PosixBackend>(std::move(paths));
}

}  // namespace serial
