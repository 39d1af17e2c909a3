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

}  // namespace

FocusPing::FocusPing() : display_(OpenDisplay()) {
  Display* display = display_.get();
  wm_protocols_ = XInternAtom(display, "WM_PROTOCOLS", False);
  net_wm_ping_ = XInternAtom(display, "_NET_WM_PING", False);
}

unsigned long FocusPing::PingWindow(unsigned long focus) {
  if (focus == last_focus_) return last_target_;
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
  // A window that is gone by now makes the look-ups fail harmlessly.
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  const Window target = focus == None || focus == PointerRoot ? 0 : PingWindow(focus);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (target == 0) return;

  // Answers are sent to the root window for the window manager; anyone
  // listening to the root window's children hears them too. Only while
  // waiting: events nobody reads would pile up for as long as the program
  // runs.
  const Window root = DefaultRootWindow(display);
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
  XFlush(display);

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
  XSelectInput(display, root, NoEventMask);
  XSync(display, True);  // and drops what came meanwhile
}

}  // namespace keyboard::x11
