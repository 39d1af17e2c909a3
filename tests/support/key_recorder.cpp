/*
 * Opens a small X window, takes the keyboard focus and records the text and number of key events
 * that reach it. A background thread reads the events on one display connection, while later focus
 * requests use a second, so that thread never shares its connection while it runs. The recorded
 * text and count pass between threads under mutex_, and arrived_ wakes waiting callers. A byte
 * through a pipe stops the thread before the window is destroyed.
 */
#include "tests/support/key_recorder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <stdexcept>

namespace test_support {
namespace {

// XSync waits until the server has processed the request; otherwise it could sit in Xlib's output
// buffer while the test already sends keys.
void Focus(Display* display, Window window) {
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
}

// Shifts bind tighter than the bitwise or. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 2
// and 0x80 | 0x2C give E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void KeyRecorder::DisplayCloser::operator()(_XDisplay* display) const {
  XCloseDisplay(display);
}

KeyRecorder::KeyRecorder(const std::string& display_name)
    : events_display_(XOpenDisplay(display_name.c_str())),
      control_display_(XOpenDisplay(display_name.c_str())) {
  if (!events_display_ || !control_display_) {
    throw std::runtime_error("KeyRecorder: cannot connect to display " + display_name);
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("KeyRecorder: pipe2 failed");
  stop_read_ = UniqueFd(ends[0]);
  stop_write_ = UniqueFd(ends[1]);

  Display* display = events_display_.get();
  const int screen = DefaultScreen(display);
  window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 320, 80, 0,
                                BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window_, "key recorder");
  XSelectInput(display, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  XMapRaised(display, window_);
  // The server refuses focus to a window that is not viewable, so wait for MapNotify first.
  for (XEvent event;
       XWindowEvent(display, window_, StructureNotifyMask, &event), event.type != MapNotify;) {
  }
  Focus(display, window_);
  // Makes Xlib load its copy of the keymap now, which also asks for the
  // notices of its changes; before that, a change is announced to nobody
  // here and the copy loaded later may already be out of date.
  XKeysymToKeycode(display, XK_space);
  thread_ = std::thread([this] { Run(); });
}

KeyRecorder::~KeyRecorder() {
  // The byte's value is irrelevant; it only makes stop_read_ readable and so ends the poll in Run.
  // The join must come before the Xlib calls below, which use the thread's connection.
  const char stop = 0;
  static_cast<void>(write(stop_write_.get(), &stop, 1));
  thread_.join();
  XDestroyWindow(events_display_.get(), window_);
  XSync(events_display_.get(), False);
}

void KeyRecorder::Run() {
  Display* display = events_display_.get();
  pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
  while (true) {
    // Xlib may already have read events from the socket into its own queue, where poll cannot see
    // them, so the queue is emptied before each wait.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
      } else if (event.type == KeyPress || event.type == KeyRelease) {
        // The keysym as the event's state selects it (group, Shift, AltGr,
        // Caps Lock), then its character.
        char32_t character = 0;
        if (event.type == KeyPress) {
          char buffer[16];
          KeySym keysym = NoSymbol;
          XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
          character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
        }
        const std::lock_guard lock(mutex_);
        // Releases and keys without a character, such as Shift, add no text but are still counted:
        // typing one letter with Shift held gives four events and one character.
        if (character != 0) AppendUtf8(text_, character);
        ++key_events_;
        arrived_.notify_all();
      }
    }
    // After a failed poll, for example one interrupted by a signal, revents says nothing reliable,
    // so start over.
    if (poll(watched, 2, -1) < 0) continue;
    if (watched[1].revents != 0) return;
  }
}

std::string KeyRecorder::Text() const {
  const std::lock_guard lock(mutex_);
  return text_;
}

std::size_t KeyRecorder::KeyEvents() const {
  const std::lock_guard lock(mutex_);
  return key_events_;
}

// Returns at once if the text already ends so. On a timeout it returns what has arrived, so the
// caller must compare the result.
std::string KeyRecorder::WaitForTextEnding(std::string_view ending,
                                           std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  arrived_.wait_for(lock, timeout, [&] { return text_.ends_with(ending); });
  return text_;
}

// The count runs since construction or the last Clear, with presses and releases counted
// separately; false means the timeout passed first.
bool KeyRecorder::WaitForKeyEvents(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [&] { return key_events_ >= count; });
}

// Events the thread has not yet handled are recorded after this, so wait for the expected ones
// before clearing.
void KeyRecorder::Clear() {
  const std::lock_guard lock(mutex_);
  text_.clear();
  key_events_ = 0;
}

void KeyRecorder::TakeFocus() {
  Focus(control_display_.get(), window_);
}

}  // namespace test_support
