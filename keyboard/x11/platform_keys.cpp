// XTest as the only key services (the X11 tests and benchmarks).
#include "keyboard/x11/x11_keys.h"

namespace keyboard {

KeyService& PlatformKeyService() {
  // Made on first use; if that throws, the next call tries again.
  static x11::X11Keys keys;
  return keys;
}

}  // namespace keyboard
