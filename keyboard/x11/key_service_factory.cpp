// XTest as the only key services (the X11 tests and benchmarks).
#include "keyboard/x11/x11_keys.h"

namespace keyboard {

std::unique_ptr<KeyService> CreateKeyService() {
  return std::make_unique<x11::X11Keys>();
}

}  // namespace keyboard
