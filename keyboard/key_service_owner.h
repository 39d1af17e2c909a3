// Who owns the key services that the keystroke routines (keyboard.h) type
// with: the program's main makes them with the backend's CreateKeyService()
// and keeps them in a KeyServiceOwner for as long as it runs, as it keeps
// the widgetset in the application object.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "keyboard/keyboard.h"

namespace keyboard {

class KeyServiceOwner {
 public:
  using Factory = std::function<std::unique_ptr<KeyService>()>;

  // The services come from `create` at the first Service() call; if that
  // throws, the next call tries again (the X server may be back). While
  // this object lives, the keystroke routines type with them. One at a time.
  explicit KeyServiceOwner(Factory create);
  // Services that outlive this object and stay their owner's (a test's
  // recorder).
  explicit KeyServiceOwner(KeyService& services);
  ~KeyServiceOwner();
  KeyServiceOwner(const KeyServiceOwner&) = delete;
  KeyServiceOwner& operator=(const KeyServiceOwner&) = delete;

  KeyService& Service();

 private:
  Factory create_;
  std::mutex mutex_;
  std::unique_ptr<KeyService> owned_;  // guarded by mutex_
  KeyService* service_ = nullptr;      // guarded by mutex_
};

// The services of the KeyServiceOwner alive now. Throws std::logic_error
// when there is none.
KeyService& ServiceInUse();

}  // namespace keyboard
