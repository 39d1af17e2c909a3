#include "keyboard/x11/spare_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

#include "keyboard/x11/key_table.h"

namespace keyboard::x11 {
namespace {

// The keysyms a keycode carries in the core protocol's view, by a round trip.
std::vector<KeySym> CoreKeysyms(Display* display, unsigned keycode) {
  int per_keycode = 0;
  KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &per_keycode);
  std::vector<KeySym> result;
  if (keysyms != nullptr) {
    result.assign(keysyms, keysyms + std::max(per_keycode, 0));
    XFree(keysyms);
  }
  return result;
}

// Whether every keysym of `keysyms` (NoSymbol aside) is one of `allowed`.
template <class Keysyms, class Allowed>
bool OnlyFrom(const Keysyms& keysyms, const Allowed& allowed) {
  return std::all_of(keysyms.begin(), keysyms.end(), [&](KeySym keysym) {
    return keysym == NoSymbol || std::find(allowed.begin(), allowed.end(), keysym) != allowed.end();
  });
}

}  // namespace

bool SpareKeys::Key::Bound() const {
  return std::any_of(levels.begin(), levels.end(), [](const Level& l) { return l.character != 0; });
}

bool SpareKeys::Key::Queued() const {
  return std::any_of(levels.begin(), levels.end(), [](const Level& l) { return l.queued; });
}

SpareKeys::Clock::time_point SpareKeys::Key::LastSent() const {
  Clock::time_point last{};
  for (const Level& level : levels) last = std::max(last, level.last_sent);
  return last;
}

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
    if (!key.Bound()) continue;
    if (key.Queued()) Sent();
    std::this_thread::sleep_until(key.LastSent() + kReuseAfter);
    Restore(key);
  }
  XFlush(display_);
  XSetIOErrorHandler(previous);
}

SpareLevels::Keysyms SpareKeys::KeysymsOf(const Key& key) const {
  SpareLevels::Keysyms keysyms{};
  for (unsigned level = 0; level < SpareLevels::kMaxLevels; ++level) {
    const char32_t character = key.levels[level].character;
    keysyms[level] = character != 0 ? CharacterKeysym(character) : NoSymbol;
  }
  return keysyms;
}

bool SpareKeys::Ours(const Key& key) {
  return OnlyFrom(CoreKeysyms(display_, key.keycode), KeysymsOf(key));
}

bool SpareKeys::StillBound(const Key& key) {
  // One look at the key answers both ways.
  const std::vector<KeySym> now = CoreKeysyms(display_, key.keycode);
  const SpareLevels::Keysyms ours = KeysymsOf(key);
  return OnlyFrom(ours, now) && OnlyFrom(now, ours);
}

void SpareKeys::SetPool(const std::vector<unsigned>& spare_keycodes) {
  levels_ = std::make_unique<SpareLevels>(display_);
  std::vector<Key> keys;
  for (const Key& key : keys_) {
    // A binding of ours that the keymap still shows, with levels the new
    // keymap still has.
    bool fits = true;
    for (unsigned level = levels_->Levels(); level < SpareLevels::kMaxLevels; ++level) {
      fits = fits && key.levels[level].character == 0;
    }
    if (key.Bound() && fits && StillBound(key)) keys.push_back(key);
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
  Slot slot = Choose(character, lock, waited);
  // Another program (xdotool, say) may bind the same empty keycodes: a key it
  // holds leaves the pool.
  while (slot.key != nullptr && slot->character != character) {
    waited = true;  // on the focused window, or for the grab
    if (Bind(slot, character)) break;
    const unsigned taken = slot.key->keycode;
    std::erase_if(keys_, [&](const Key& k) { return k.keycode == taken; });
    slot = Choose(character, lock, waited);
  }
  if (slot.key == nullptr) return waited;
  const std::vector<unsigned> modifiers = levels_->ModifierKeys(slot.level);
  for (const unsigned modifier : modifiers) {
    XTestFakeKeyEvent(display_, modifier, True, CurrentTime);
  }
  XTestFakeKeyEvent(display_, slot.key->keycode, True, CurrentTime);
  XTestFakeKeyEvent(display_, slot.key->keycode, False, CurrentTime);
  for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
    XTestFakeKeyEvent(display_, *modifier, False, CurrentTime);
  }
  slot->queued = true;
  return waited;
}

void SpareKeys::Sent() {
  // Most texts use no spare key: they cost a look at each key, no clock and
  // no wake-up of the helper thread.
  bool any = false;
  Clock::time_point now;
  for (Key& key : keys_) {
    for (Level& level : key.levels) {
      if (!level.queued) continue;
      if (!any) now = Clock::now();
      any = true;
      level.queued = false;
      level.last_sent = now;
    }
  }
  if (any) wake_.notify_one();
}

SpareKeys::Slot SpareKeys::Choose(char32_t character, std::unique_lock<std::mutex>& lock,
                                  bool& waited) {
  while (true) {
    if (keys_.empty()) return {};
    const unsigned levels = levels_->Levels();
    for (Key& key : keys_) {
      for (unsigned level = 0; level < levels; ++level) {
        if (key.levels[level].character == character) return {&key, level};
      }
    }
    // A free level of a key in use first, then a free key from the top:
    // other programs that bind empty keycodes usually take the lowest.
    for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) {
      if (!key->Bound()) continue;
      for (unsigned level = 0; level < levels; ++level) {
        const Level& l = key->levels[level];
        if (l.character == 0 && !l.queued) return {&*key, level};
      }
    }
    for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) {
      if (!key->Bound() && !key->Queued()) return {&*key, 0};
    }
    // Every level is bound: the one whose events went out longest ago, once
    // clients have had their time to read them.
    bool any_queued = false;
    bool all_queued = true;
    for (const Key& key : keys_) {
      for (unsigned level = 0; level < levels; ++level) {
        any_queued = any_queued || key.levels[level].queued;
        all_queued = all_queued && key.levels[level].queued;
      }
    }
    if (any_queued && all_queued) {
      XFlush(display_);
      Sent();
    }
    Slot oldest;
    for (Key& key : keys_) {
      for (unsigned level = 0; level < levels; ++level) {
        const Level& l = key.levels[level];
        if (!l.queued && (oldest.key == nullptr || l.last_sent < oldest->last_sent)) {
          oldest = {&key, level};
        }
      }
    }
    const Clock::time_point free_at = oldest->last_sent + kReuseAfter;
    if (Clock::now() >= free_at) return oldest;
    // The keys may change while the lock is released: look again after.
    XFlush(display_);
    wake_.wait_until(lock, free_at);
    waited = true;
  }
}

bool SpareKeys::Bind(Slot slot, char32_t character) {
  Key& key = *slot.key;
  // Checked and changed with the server grabbed, so that nobody binds the
  // key in between.
  XGrabServer(display_);
  const bool ours = Ours(key);
  if (ours) {
    SpareLevels::Keysyms keysyms = KeysymsOf(key);
    keysyms[slot.level] = CharacterKeysym(character);
    levels_->Bind(key.keycode, keysyms);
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
  slot->character = character;
  wake_.notify_one();
  return true;
}

void SpareKeys::Restore(Key& key) {
  XGrabServer(display_);
  if (Ours(key)) levels_->Clear(key.keycode);
  XUngrabServer(display_);
  for (Level& level : key.levels) level.character = 0;
}

void SpareKeys::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // The next moment a key has been left alone long enough.
    Clock::time_point next = Clock::time_point::max();
    bool restored = false;
    const Clock::time_point now = Clock::now();
    for (Key& key : keys_) {
      if (!key.Bound() || key.Queued()) continue;
      const Clock::time_point due = key.LastSent() + kRestoreAfter;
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
