/*
 * Runs an X window that answers window manager pings from its own thread. The constructor does all
 * its Xlib work first and then starts the thread, which from there on is alone in using the
 * connection. The thread and the owner share only the answer count, under a mutex, and a pipe
 * whose one byte ends the thread.
 */
#include "tests/keyboard/pinged_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

namespace keyboard_test {

PingedWindow::PingedWindow(const std::string& display_name, unsigned long inside,
                           std::function<void()> before_answer)
    : display_(test_support::ConnectToDisplay(display_name)),
      before_answer_(std::move(before_answer)) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("PingedWindow: pipe2 failed");
  stop_read_ = test_support::UniqueFd(ends[0]);
  stop_write_ = test_support::UniqueFd(ends[1]);

  Display* display = display_.get();
  const int screen = DefaultScreen(display);
  window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 400, 120, 0,
                                BlackPixel(display, screen), WhitePixel(display, screen));
  wm_protocols_ = XInternAtom(display, "WM_PROTOCOLS", False);
  net_wm_ping_ = XInternAtom(display, "_NET_WM_PING", False);
  Atom protocols[] = {net_wm_ping_};
  XSetWMProtocols(display, window_, protocols, 1);
  XSelectInput(display, window_, StructureNotifyMask);
  XMapRaised(display, window_);
  // Waits until the window is really mapped; other events of the structure mask are read and
  // discarded.
  for (XEvent event;
       XWindowEvent(display, window_, StructureNotifyMask, &event), event.type != MapNotify;) {
  }
  if (inside != 0) {
    XReparentWindow(display, inside, window_, 0, 0);
    // Without the save set the server would destroy the foreign window together with this one when
    // the connection closes.
    XAddToSaveSet(display, inside);
  }
  XSync(display, False);
  thread_ = std::thread([this] { Run(); });
}

PingedWindow::~PingedWindow() {
  const char stop = 0;
  // Wakes the poll, which has no timeout. The join then waits out any answer still in progress,
  // before the members the thread uses are destroyed.
  static_cast<void>(write(stop_write_.get(), &stop, 1));
  thread_.join();
}

std::size_t PingedWindow::Answered() const {
  const std::lock_guard lock(mutex_);
  return answered_;
}

void PingedWindow::Run() {
  Display* display = display_.get();
  while (true) {
    // Xlib may already have read events into its own queue, where poll on the socket cannot see
    // them, so the queue is emptied before each wait.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != ClientMessage || event.xclient.message_type != wm_protocols_ ||
          Atom(event.xclient.data.l[0]) != net_wm_ping_) {
        continue;
      }
      // Called without the mutex held, so the callback may itself call Answered, which does not
      // yet count this ping.
      if (before_answer_) before_answer_();
      {
        // Counted first: the pinging side may look as soon as it has the answer.
        const std::lock_guard lock(mutex_);
        ++answered_;
      }
      // Answered as a window manager expects it: back to the root window.
      event.xclient.window = DefaultRootWindow(display);
      XSendEvent(display, event.xclient.window, False,
                 SubstructureNotifyMask | SubstructureRedirectMask, &event);
      XFlush(display);
    }
    pollfd watched[] = {{ConnectionNumber(display), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
    poll(watched, 2, -1);
    if (watched[1].revents != 0) return;
  }
}

}  // namespace keyboard_test
