#include "keyboard/x11/focus_ping.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace keyboard::x11 {
namespace {

bool TakesPings(Display* display, Window window, Atom net_wm_ping) {
  Atom* protocols = nullptr;
  int count = 0;
  if (XGetWMProtocols(display, window, &protocols, &count) == 0) return false;
  bool found = false;
  for (int i = 0; i < count; ++i) found = found || protocols[i] == net_wm_ping;
  XFree(protocols);
  return found;
}

// Ignores X errors for as long as it lives, in every connection of the
// process: Xlib's own handler would end the program over a window that its
// owner destroyed under our feet.
class XErrorsIgnored {
 public:
  XErrorsIgnored() : previous_(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
  ~XErrorsIgnored() { XSetErrorHandler(previous_); }
  XErrorsIgnored(const XErrorsIgnored&) = delete;
  XErrorsIgnored& operator=(const XErrorsIgnored&) = delete;

 private:
  XErrorHandler previous_;
};

}  // namespace

FocusPing::FocusPing() : display_(OpenDisplay()) {
  Display* display = display_.get();
  wm_protocols_ = XInternAtom(display, "WM_PROTOCOLS", False);
  net_wm_ping_ = XInternAtom(display, "_NET_WM_PING", False);
}

unsigned long FocusPing::PingWindow(unsigned long focus) {
  // Only a window that takes pings is remembered (until a ping goes
  // unanswered): the focus window's number may be reused by a new window,
  // which may take pings where the old one did not.
  if (focus == last_focus_ && last_target_ != 0) return last_target_;
  Display* display = display_.get();
  Window target = 0;
  for (Window window = focus; window != 0 && target == 0;) {
    if (TakesPings(display, window, net_wm_ping_)) {
      target = window;
      break;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) break;
    if (children != nullptr) XFree(children);
    window = parent == root ? 0 : parent;
  }
  last_focus_ = focus;
  last_target_ = target;
  return target;
}

void FocusPing::Wait(std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  Display* display = display_.get();
  const Window root = DefaultRootWindow(display);
  Window target = 0;
  {
    // The windows are other programs': any of them may be gone by the time
    // the server reads a request about it, up to the ping itself. The errors
    // come back by the end of the round trip below, which also tells whether
    // the target is still there to answer.
    const XErrorsIgnored errors_ignored;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    target = focus == None || focus == PointerRoot ? 0 : PingWindow(focus);
    if (target != 0) {
      // Answers are sent to the root window for the window manager; anyone
      // listening to the root window's children hears them too. Only while
      // waiting: events nobody reads would pile up for as long as the
      // program runs.
      XSelectInput(display, root, SubstructureNotifyMask);
      XEvent ping{};
      ping.xclient.type = ClientMessage;
      ping.xclient.window = target;
      ping.xclient.message_type = wm_protocols_;
      ping.xclient.format = 32;
      ping.xclient.data.l[0] = long(net_wm_ping_);
      ping.xclient.data.l[1] = long(++stamp_);
      ping.xclient.data.l[2] = long(target);
      XSendEvent(display, target, False, NoEventMask, &ping);
      Window root_of = 0;
      int x = 0, y = 0;
      unsigned width = 0, height = 0, border = 0, depth = 0;
      if (XGetGeometry(display, target, &root_of, &x, &y, &width, &height, &border, &depth) == 0) {
        target = 0;
        last_focus_ = 0;
        XSelectInput(display, root, NoEventMask);
      }
    }
    XSync(display, False);
  }
  if (target == 0) return;

  const Clock::time_point deadline = Clock::now() + timeout;
  bool answered = false;
  while (!answered) {
    while (!answered && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      answered = event.type == ClientMessage && event.xclient.message_type == wm_protocols_ &&
                 Atom(event.xclient.data.l[0]) == net_wm_ping_ &&
                 uint32_t(event.xclient.data.l[1]) == stamp_;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (answered || left.count() <= 0) break;
    pollfd watched{ConnectionNumber(display), POLLIN, 0};
    poll(&watched, 1, int(left.count()));
  }
  // A window that gave no answer may be gone, or another window may hold
  // the focus window now: look again next time.
  if (!answered) last_focus_ = 0;
  XSelectInput(display, root, NoEventMask);
  XSync(display, True);  // and drops what came meanwhile
}

}  // namespace keyboard::x11
