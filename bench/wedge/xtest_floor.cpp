/*
 * The constructor asks the server for each key once and fills a table indexed by byte, then starts
 * a thread that reads the tty and types from that table. From then on only that thread uses the
 * display connection. The destructor wakes it through a pipe and joins it before the members it
 * uses are destroyed.
 */
#include "bench/wedge/xtest_floor.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

namespace bench {

void XTestFloor::DisplayCloser::operator()(_XDisplay* display) const {
  XCloseDisplay(display);
}

XTestFloor::XTestFloor(const std::string& display_name, const std::string& tty_path)
    : display_(XOpenDisplay(display_name.c_str())),
      tty_(open(tty_path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
  if (!display_) throw std::runtime_error("floor: cannot connect to " + display_name);
  if (tty_.get() < 0) throw std::runtime_error("floor: cannot open " + tty_path);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("floor: pipe2 failed");
  stop_read_ = test_support::UniqueFd(ends[0]);
  stop_write_ = test_support::UniqueFd(ends[1]);

  Display* display = display_.get();
  shift_ = XKeysymToKeycode(display, XK_Shift_L);
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    const KeySym keysym = static_cast<KeySym>(byte);
    const unsigned code = XKeysymToKeycode(display, keysym);
    // On a US layout 'a' is the first level of its key, so 'a' is stored unshifted and 'A', on the
    // same key, shifted.
    keys_[byte] = {code, code != 0 && XkbKeycodeToKeysym(display, code, 0, 0) != keysym};
  }
  keys_['\r'] = {XKeysymToKeycode(display, XK_Return), false};
  thread_ = std::thread([this] { Run(); });
}

XTestFloor::~XTestFloor() {
  const char stop = 0;
  // The poll in Run has no timeout, so on a silent tty this byte is what lets the join return.
  static_cast<void>(write(stop_write_.get(), &stop, 1));
  thread_.join();
}

void XTestFloor::Run() {
  Display* display = display_.get();
  pollfd watched[2] = {{tty_.get(), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
  char buffer[4096];
  for (;;) {
    if (poll(watched, 2, -1) < 0) continue;
    // Checked before the tty, so a stop wins over waiting input, which is then left untyped.
    if (watched[1].revents != 0) return;
    const ssize_t got = read(tty_.get(), buffer, sizeof buffer);
    for (ssize_t i = 0; i < got; ++i) {
      const Key key = keys_[static_cast<unsigned char>(buffer[i])];
      if (key.code == 0) continue;
      if (key.shifted) XTestFakeKeyEvent(display, shift_, True, CurrentTime);
      XTestFakeKeyEvent(display, key.code, True, CurrentTime);
      XTestFakeKeyEvent(display, key.code, False, CurrentTime);
      if (key.shifted) XTestFakeKeyEvent(display, shift_, False, CurrentTime);
    }
    XFlush(display);
  }
}

}  // namespace bench
