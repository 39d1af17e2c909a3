/*
 * Changes and reads the keyboard state that all clients of one X server share. Layouts go through
 * a setxkbmap child process that is waited for; groups and Caps Lock go through XKB requests on a
 * short-lived connection. The setters end with a round trip, so a reader called afterwards on a
 * new connection sees the change.
 */
#include "tests/support/xkb_control.h"

#include <X11/XKBlib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>

#include "tests/support/x_connection.h"

extern char** environ;

namespace test_support {

void SetXkbLayouts(const std::string& display_name, const std::string& layouts,
                   const std::string& variants) {
  // Without variants the null in the "-variant" place ends the list early, so setxkbmap gets
  // neither the option nor an empty value.
  const char* const argv[] = {"setxkbmap",          "-display",
                              display_name.c_str(), "-layout",
                              layouts.c_str(),      variants.empty() ? nullptr : "-variant",
                              variants.c_str(),     nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "setxkbmap", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
      0) {
    throw std::runtime_error("cannot run setxkbmap");
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit status, so WIFEXITED is asked first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("setxkbmap -layout " + layouts + " failed");
  }
}

void LockXkbGroup(const std::string& display_name, unsigned group) {
  const XConnection display = ConnectToDisplay(display_name);
  if (!XkbLockGroup(display.get(), XkbUseCoreKbd, group)) {
    throw std::runtime_error("XkbLockGroup failed");
  }
  XSync(display.get(), False);
}

void SetCapsLock(const std::string& display_name, bool on) {
  const XConnection display = ConnectToDisplay(display_name);
  // The first LockMask selects what may change, the second value what it becomes; other locks such
  // as Num Lock stay as they are.
  if (!XkbLockModifiers(display.get(), XkbUseCoreKbd, LockMask, on ? LockMask : 0)) {
    throw std::runtime_error("XkbLockModifiers failed");
  }
  XSync(display.get(), False);
}

namespace {

XkbStateRec KeyboardState(const std::string& display_name) {
  const XConnection display = ConnectToDisplay(display_name);
  XkbStateRec state{};
  XkbGetState(display.get(), XkbUseCoreKbd, &state);
  return state;
}

}  // namespace

bool CapsLockOn(const std::string& display_name) {
  // Tests the one bit, since other modifiers can be locked too: 18 & 2 is still non-zero.
  return (KeyboardState(display_name).locked_mods & LockMask) != 0;
}

unsigned LockedXkbGroup(const std::string& display_name) {
  return KeyboardState(display_name).locked_group;
}

}  // namespace test_support
