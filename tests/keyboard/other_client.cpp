/*
 * Plays a second X client for keyboard tests: it rebinds keycodes and moves windows and focus from
 * outside the code under test. The functions that take a display name open a connection for that
 * one call, while those that take a Display act on the caller's connection and windows. Those that
 * change something end in XSync, so the server has processed the change when they return.
 */
#include "tests/keyboard/other_client.h"

#include <X11/Xlib.h>

#include "tests/support/x_connection.h"

namespace keyboard_test {
namespace {

void Set(Display* display, unsigned keycode, KeySym keysym) {
  XChangeKeyboardMapping(display, int(keycode), 1, &keysym, 1);
  XSync(display, False);
}

}  // namespace

unsigned BindHighestEmptyKeycode(const std::string& display_name, unsigned long keysym) {
  const test_support::XConnection display = test_support::ConnectToDisplay(display_name);
  int min_keycode = 0, max_keycode = 0, per_keycode = 0;
  XDisplayKeycodes(display.get(), &min_keycode, &max_keycode);
  KeySym* keysyms = XGetKeyboardMapping(display.get(), KeyCode(min_keycode),
                                        max_keycode - min_keycode + 1, &per_keycode);
  unsigned found = 0;
  // Searches from the top and stops at the first empty keycode. Zero can mean none found because X
  // keycodes start at 8.
  for (int keycode = max_keycode; keycode >= min_keycode && found == 0; --keycode) {
    bool empty = true;
    for (int i = 0; i < per_keycode; ++i) {
      // The list starts at min_keycode, per_keycode entries to a row: with a minimum of 8 and 7
      // entries, keycode 10 starts at index 14.
      empty = empty && keysyms[(keycode - min_keycode) * per_keycode + i] == NoSymbol;
    }
    if (empty) found = unsigned(keycode);
  }
  XFree(keysyms);
  if (found != 0) Set(display.get(), found, keysym);
  return found;
}

unsigned long FirstKeysym(const std::string& display_name, unsigned keycode) {
  const test_support::XConnection display = test_support::ConnectToDisplay(display_name);
  int per_keycode = 0;
  KeySym* keysyms = XGetKeyboardMapping(display.get(), KeyCode(keycode), 1, &per_keycode);
  const unsigned long first = per_keycode > 0 ? keysyms[0] : NoSymbol;
  XFree(keysyms);
  return first;
}

void Unbind(const std::string& display_name, unsigned keycode) {
  Set(test_support::ConnectToDisplay(display_name).get(), keycode, NoSymbol);
}

unsigned long FocusWindow(const std::string& display_name) {
  const test_support::XConnection display = test_support::ConnectToDisplay(display_name);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display.get(), &focus, &revert);
  return focus;
}

unsigned long FocusedChild(Display* display, unsigned long parent) {
  const Window child = XCreateSimpleWindow(display, parent, 0, 0, 50, 50, 0, 0, 0);
  XMapWindow(display, child);
  // The server refuses focus to a window that is not viewable, so the child is mapped first and
  // the parent must already be on screen.
  XSetInputFocus(display, child, RevertToParent, CurrentTime);
  XSync(display, False);
  return child;
}

void MoveToRootWithFocus(Display* display, unsigned long window) {
  XReparentWindow(display, window, DefaultRootWindow(display), 0, 0);
  // Reparenting a mapped window unmaps it for a moment, which makes the server take the focus
  // away, so it is set again.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
}

void DestroyWindow(Display* display, unsigned long window) {
  XDestroyWindow(display, window);
  XSync(display, False);
}

}  // namespace keyboard_test
