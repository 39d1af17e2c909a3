/*
 * Finds and operates other clients' windows over one Xlib connection, which display_ owns. Window
 * searches walk the root window's children while X errors are ignored. Clicks and keys go out as
 * XTEST events, which reach whatever is under the pointer or has the focus, so Type needs a Focus
 * or Click before it. Focus, Click, Type and Destroy end with XSync, so the server has processed
 * their requests when they return. SavePng runs separate programs that connect by name_.
 */
#include "tools/demo/remote_display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace demo {
namespace {

using namespace std::chrono_literals;

// A property's data, freed with the object.
struct Property {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned char* data = nullptr;
  Property(Display* display, Window window, Atom name, Atom wanted) {
    unsigned long after = 0;
    // The length is in 32-bit units, so at most 256 KiB are read. A missing property leaves format
    // 0 and no data, which is what TitleOf tests for.
    XGetWindowProperty(display, window, name, 0, 1 << 16, False, wanted, &type, &format, &count,
                       &after, &data);
  }
  ~Property() {
    if (data != nullptr) XFree(data);
  }
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;
};

// Prefers the UTF-8 title and falls back to WM_NAME only when the first gives no 8-bit data. A
// window with neither has an empty title.
std::string TitleOf(Display* display, Window window) {
  const Property utf8(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                      XInternAtom(display, "UTF8_STRING", False));
  if (utf8.format == 8 && utf8.data != nullptr) {
    return std::string(reinterpret_cast<const char*>(utf8.data), utf8.count);
  }
  const Property plain(display, window, XA_WM_NAME, XA_STRING);
  if (plain.format == 8 && plain.data != nullptr) {
    return std::string(reinterpret_cast<const char*>(plain.data), plain.count);
  }
  return {};
}

// Errors about windows that went away between listing and asking are
// expected while looking; Xlib's default handler would end the process.
// The handler is Xlib's, for the whole process, so it is swapped only for
// the look and put back afterwards.
class IgnoringErrors {
 public:
  explicit IgnoringErrors(Display* display)
      : display_(display), previous_(XSetErrorHandler(&Ignore)) {}
  ~IgnoringErrors() {
    // X errors arrive later than the requests that caused them. The round trip brings in the
    // outstanding ones while Ignore is still installed; otherwise they would reach the restored
    // handler.
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  IgnoringErrors(const IgnoringErrors&) = delete;
  IgnoringErrors& operator=(const IgnoringErrors&) = delete;

 private:
  static int Ignore(Display*, XErrorEvent*) { return 0; }
  Display* display_;
  XErrorHandler previous_;
};

// Looks only at direct children of the root window and wants the exact title. The server lists
// children from bottom to top, so the lowest of several matches is returned, or 0 when there is
// none.
Window FindMapped(Display* display, std::string_view title) {
  const IgnoringErrors guard(display);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    // A window destroyed since the listing fails here and is passed over.
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state == IsViewable && TitleOf(display, children[i]) == title) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

void RequireXTest(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  // The call requires all four outputs, but only its result matters here.
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    throw std::runtime_error("the X server has no XTEST extension");
  }
}

}  // namespace

// unique_ptr does not call its deleter for a null pointer, so a failed connection closes nothing.
void RemoteDisplay::DisplayCloser::operator()(_XDisplay* display) const {
  XCloseDisplay(display);
}

RemoteDisplay::RemoteDisplay(const std::string& display_name)
    : name_(display_name), display_(XOpenDisplay(display_name.c_str())) {
  if (!display_) throw std::runtime_error("cannot connect to display " + display_name);
}

WindowId RemoteDisplay::WaitForWindow(std::string_view title, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // Looking before checking the deadline gives at least one search even with a limit of zero.
    if (const Window found = FindMapped(display_.get(), title)) return found;
    if (std::chrono::steady_clock::now() >= deadline) return 0;
    std::this_thread::sleep_for(20ms);
  }
}

bool RemoteDisplay::HasWindow(std::string_view title) {
  return FindMapped(display_.get(), title) != 0;
}

Geometry RemoteDisplay::GeometryOf(WindowId window) {
  return test_support::GeometryOf(display_.get(), window);
}

SizeLimits RemoteDisplay::SizeLimitsOf(WindowId window) {
  return test_support::SizeLimitsOf(display_.get(), window);
}

void RemoteDisplay::Focus(WindowId window) {
  // The window must be viewable when the server handles this, or it answers with a BadMatch error.
  XSetInputFocus(display_.get(), window, RevertToParent, CurrentTime);
  XSync(display_.get(), False);
}

void RemoteDisplay::Click(WindowId window, int x, int y) {
  Display* display = display_.get();
  RequireXTest(display);
  const Geometry geometry = GeometryOf(window);
  // XTEST wants a position on the screen, so the window's own is added: (10, 20) in a window at
  // (200, 150) becomes (210, 170). The -1 means the screen the pointer is on.
  XTestFakeMotionEvent(display, -1, geometry.x + x, geometry.y + y, CurrentTime);
  XSync(display, False);
  // A toolkit may want to have seen the pointer enter before the press.
  std::this_thread::sleep_for(100ms);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

void RemoteDisplay::Type(std::string_view text) {
  Display* display = display_.get();
  RequireXTest(display);
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  for (const char character : text) {
    // Printable ASCII characters are their own keysyms.
    const KeySym keysym = static_cast<unsigned char>(character);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) throw std::runtime_error(std::string("no key types ") + character);
    // Compares with what the key gives unshifted in the first layout group. On a US layout "a"
    // matches and is typed plainly, while "A" is on the same key but differs, so Shift is held
    // around it.
    const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
    if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
  }
  // Sends the buffered key events and waits until the server has processed them.
  XSync(display, False);
}

void RemoteDisplay::AskToClose(WindowId window) {
  test_support::AskToClose(display_.get(), window);
}

void RemoteDisplay::Destroy(WindowId window) {
  XDestroyWindow(display_.get(), window);
  XSync(display_.get(), False);
}

void RemoteDisplay::SavePng(WindowId window, const std::string& path) {
  char id[32];
  // xwd is a separate client, so it gets the window as a hexadecimal id and the display by name.
  std::snprintf(id, sizeof id, "0x%lx", window);
  const std::string command =
      "xwd -silent -display " + name_ + " -id " + id + " | convert xwd:- png:'" + path + "'";
  // The shell returns the status of the pipe's last command, so it is convert's result that is
  // tested.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot save " + path);
}

}  // namespace demo
