#include "keyboard/x11/spare_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

#include "keyboard/x11/key_table.h"

namespace keyboard::x11 {
namespace {

// The keysym a keycode carries first, by a round trip.
KeySym FirstKeysym(Display* display, unsigned keycode) {
  int per_keycode = 0;
  KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &per_keycode);
  const KeySym first = keysyms != nullptr && per_keycode > 0 ? keysyms[0] : NoSymbol;
  if (keysyms != nullptr) XFree(keysyms);
  return first;
}

}  // namespace

SpareKeys::SpareKeys(std::mutex& display_mutex, Display* display)
    : mutex_(display_mutex), display_(display), thread_([this] { Run(); }) {}

SpareKeys::~SpareKeys() {
  {
    std::unique_lock lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  std::unique_lock lock(mutex_);
  // The server may be gone already (the session ended): then there is
  // nothing to put back, and Xlib must not end the program over it.
  XSetIOErrorExitHandler(
      display_, [](Display*, void*) {}, nullptr);
  const XIOErrorHandler previous = XSetIOErrorHandler([](Display*) { return 0; });
  // Give clients their time to read the last events before the keys go.
  for (Key& key : keys_) {
    if (key.character == 0) continue;
    if (key.queued) Sent();
    std::this_thread::sleep_until(key.last_sent + kReuseAfter);
    Restore(key);
  }
  XFlush(display_);
  XSetIOErrorHandler(previous);
}

void SpareKeys::SetPool(const std::vector<unsigned>& spare_keycodes) {
  std::vector<Key> keys;
  for (const Key& key : keys_) {
    if (key.character != 0 &&
        FirstKeysym(display_, key.keycode) == CharacterKeysym(key.character)) {
      keys.push_back(key);
    }
  }
  for (const unsigned keycode : spare_keycodes) {
    if (keycode > 255) continue;
    if (std::none_of(keys.begin(), keys.end(),
                     [&](const Key& k) { return k.keycode == keycode; })) {
      keys.push_back({keycode});
    }
  }
  keys_ = std::move(keys);
}

std::bitset<256> SpareKeys::Keycodes() const {
  std::bitset<256> keycodes;
  for (const Key& key : keys_) keycodes.set(key.keycode);
  return keycodes;
}

bool SpareKeys::Type(char32_t character, std::unique_lock<std::mutex>& lock) {
  bool waited = false;
  Key* key = Choose(character, lock, waited);
  // Another program (xdotool, say) may bind the same empty keycodes: a key it
  // holds leaves the pool.
  while (key != nullptr && key->character != character) {
    waited = true;  // on the focused window, or for the grab
    if (Bind(*key, character)) break;
    const unsigned taken = key->keycode;
    std::erase_if(keys_, [&](const Key& k) { return k.keycode == taken; });
    key = Choose(character, lock, waited);
  }
  if (key == nullptr) return waited;
  XTestFakeKeyEvent(display_, key->keycode, True, CurrentTime);
  XTestFakeKeyEvent(display_, key->keycode, False, CurrentTime);
  key->queued = true;
  return waited;
}

void SpareKeys::Sent() {
  // Most texts use no spare key: they cost a look at each key, no clock and
  // no wake-up of the helper thread.
  bool any = false;
  Clock::time_point now;
  for (Key& key : keys_) {
    if (!key.queued) continue;
    if (!any) now = Clock::now();
    any = true;
    key.queued = false;
    key.last_sent = now;
  }
  if (any) wake_.notify_one();
}

SpareKeys::Key* SpareKeys::Choose(char32_t character, std::unique_lock<std::mutex>& lock,
                                  bool& waited) {
  while (true) {
    if (keys_.empty()) return nullptr;
    for (Key& key : keys_) {
      if (key.character == character) return &key;
    }
    // Free keys from the top: other programs that bind empty keycodes
    // usually take the lowest.
    for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) {
      if (key->character == 0 && !key->queued) return &*key;
    }
    // Every key is bound: the one whose events went out longest ago, once
    // clients have had their time to read them.
    const bool any_queued =
        std::any_of(keys_.begin(), keys_.end(), [](const Key& k) { return k.queued; });
    if (any_queued &&
        std::all_of(keys_.begin(), keys_.end(), [](const Key& k) { return k.queued; })) {
      XFlush(display_);
      Sent();
    }
    Key* oldest = nullptr;
    for (Key& key : keys_) {
      if (!key.queued && (oldest == nullptr || key.last_sent < oldest->last_sent)) oldest = &key;
    }
    const Clock::time_point free_at = oldest->last_sent + kReuseAfter;
    if (Clock::now() >= free_at) return oldest;
    // The keys may change while the lock is released: look again after.
    XFlush(display_);
    wake_.wait_until(lock, free_at);
    waited = true;
  }
}

bool SpareKeys::Bind(Key& key, char32_t character) {
  // Checked and changed with the server grabbed, so that nobody binds the
  // key in between.
  XGrabServer(display_);
  const KeySym now = FirstKeysym(display_, key.keycode);
  const bool ours =
      now == NoSymbol || (key.character != 0 && now == CharacterKeysym(key.character));
  if (ours) {
    // The keysym on both levels: a lone letter keysym would otherwise read
    // as its lower case unshifted.
    KeySym keysyms[2] = {CharacterKeysym(character), CharacterKeysym(character)};
    XChangeKeyboardMapping(display_, static_cast<int>(key.keycode), 2, keysyms, 1);
  }
  XUngrabServer(display_);
  if (!ours) return false;
  // The key is pressed once the focused window has read the notice, which
  // Chromium reads on another connection than its keys (focus_ping.h): the
  // first press after a binding was lost there, or read under the binding
  // before. The round trip first: once it is back, the server has sent the
  // notice to every client, before the ping.
  XSync(display_, False);
  focus_ping_.Wait(kPingTimeout);
  key.character = character;
  wake_.notify_one();
  return true;
}

void SpareKeys::Restore(Key& key) {
  XGrabServer(display_);
  if (FirstKeysym(display_, key.keycode) == CharacterKeysym(key.character)) {
    KeySym nothing = NoSymbol;
    XChangeKeyboardMapping(display_, static_cast<int>(key.keycode), 1, &nothing, 1);
  }
  XUngrabServer(display_);
  key.character = 0;
}

void SpareKeys::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // The next moment a binding has been left alone long enough.
    Clock::time_point next = Clock::time_point::max();
    bool restored = false;
    const Clock::time_point now = Clock::now();
    for (Key& key : keys_) {
      if (key.character == 0 || key.queued) continue;
      const Clock::time_point due = key.last_sent + kRestoreAfter;
      if (due <= now) {
        Restore(key);
        restored = true;
      } else {
        next = std::min(next, due);
      }
    }
    if (restored) XFlush(display_);
    if (next == Clock::time_point::max()) {
      wake_.wait(lock);
    } else {
      wake_.wait_until(lock, next);
    }
  }
}

}  // namespace keyboard::x11
