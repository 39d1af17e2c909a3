#include "tests/support/xkb_control.h"

#include <X11/XKBlib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <stdexcept>

extern char** environ;

namespace test_support {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr Connect(const std::string& display_name) {
  DisplayPtr display(XOpenDisplay(display_name.c_str()));
  if (!display) throw std::runtime_error("cannot connect to display " + display_name);
  return display;
}

}  // namespace

void SetXkbLayouts(const std::string& display_name, const std::string& layouts,
                   const std::string& variants) {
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("setxkbmap -layout " + layouts + " failed");
  }
}

void LockXkbGroup(const std::string& display_name, unsigned group) {
  const DisplayPtr display = Connect(display_name);
  if (!XkbLockGroup(display.get(), XkbUseCoreKbd, group)) {
    throw std::runtime_error("XkbLockGroup failed");
  }
  XSync(display.get(), False);
}

void SetCapsLock(const std::string& display_name, bool on) {
  const DisplayPtr display = Connect(display_name);
  if (!XkbLockModifiers(display.get(), XkbUseCoreKbd, LockMask, on ? LockMask : 0)) {
    throw std::runtime_error("XkbLockModifiers failed");
  }
  XSync(display.get(), False);
}

bool CapsLockOn(const std::string& display_name) {
  const DisplayPtr display = Connect(display_name);
  XkbStateRec state{};
  XkbGetState(display.get(), XkbUseCoreKbd, &state);
  return (state.locked_mods & LockMask) != 0;
}

}  // namespace test_support
