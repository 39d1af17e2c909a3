// The program's key services on Linux: whichever the desktop offers.
#include "keyboard/desktop/desktop_keys.h"

namespace keyboard {

KeyService& PlatformKeyService() {
  // Made on first use; if that throws, the next call tries again.
  static const std::unique_ptr<KeyService> keys = desktop::CreateDesktopKeyService();
  return *keys;
}

}  // namespace keyboard
