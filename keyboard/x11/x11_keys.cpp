#include "keyboard/x11/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "keyboard/x11/xkb_keymap.h"
#include "lcl/sysutils.h"

namespace keyboard::x11 {
namespace {

DisplayPtr OpenDisplayWithXTest() {
  DisplayPtr display = OpenDisplay();
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) {
    throw Exception("Невозможно вводить текст: у X-сервера нет расширения XTEST");
  }
  return display;
}

// How long typing must pause before its queued events are sent: short
// against a person's reaction, long against the gap between two events.
constexpr std::chrono::microseconds kFlushIdle{1000};

}  // namespace

X11Keys::X11Keys()
    : display_(OpenDisplayWithXTest()),
      watch_(display_.get()),
      spare_(mutex_, display_.get()),
      flush_(mutex_, display_.get(), kFlushIdle) {
  const std::lock_guard lock(mutex_);
  ReadLayout();
}

X11Keys::~X11Keys() {
  const std::lock_guard lock(mutex_);
  if (typing_group_ == user_group_) return;
  RestoreUsersGroup();
  flush_.FlushNow();
}

void X11Keys::ReadLayout() {
  watch_.Query();  // the group as of now: earlier notices are stale
  KeymapLayouts layouts = ReadKeymapLayouts(display_.get());
  spare_.SetPool(layouts.spare_keycodes);
  const std::bitset<256> own = spare_.Keycodes();
  watch_.SetOwnKeycodes(own);
  tables_.clear();
  for (std::vector<KeyLevel>& levels : layouts.groups) {
    // Our own bindings are no keys of the layout.
    std::erase_if(levels,
                  [&](const KeyLevel& level) { return level.keycode < 256 && own[level.keycode]; });
    tables_.emplace_back(levels);
  }
  user_group_ = typing_group_ = wanted_group_ = layouts.active_group;
  watch_.TakeForeignGroup();  // the user's group is the one just read
}

void X11Keys::LockGroup(unsigned group) {
  if (group == typing_group_) return;
  // A lock that the user has made since our last one is theirs to keep.
  watch_.Poll();
  FollowUsersGroup();
  if (group == typing_group_) return;
  watch_.OwnGroupChange(group);
  XkbLockGroup(display_.get(), XkbUseCoreKbd, group);
  typing_group_ = group;
  flush_.Queued();
}

void X11Keys::FollowUsersGroup() {
  const std::optional<unsigned> users = watch_.TakeForeignGroup();
  if (!users || *users >= tables_.size()) return;
  user_group_ = *users;
  // Unless a lock of ours went out after the user's, the keys that follow
  // go under the user's group.
  typing_group_ = watch_.Group();
}

void X11Keys::RestoreUsersGroup() {
  // With the server grabbed, so that no other client's lock can come between
  // the look at the group and ours: the user may have switched while a
  // binding waited for the focused window, or while the text was on its way.
  XGrabServer(display_.get());
  watch_.Query();
  FollowUsersGroup();
  LockGroup(user_group_);
  XUngrabServer(display_.get());
  flush_.Queued();
}

int16_t X11Keys::GetKeyState(uint8_t virtual_key) {
  if (virtual_key != kVkCapital) return 0;
  const std::lock_guard lock(mutex_);
  // The state comes from XKB's notices. Only after Caps Lock events of our
  // own does it take a round trip, since their notice may still be on its
  // way: SendKeys switches Caps Lock back on at the end of a text and must
  // see that at the start of the next one.
  if (caps_lock_sent_) {
    watch_.Query();
    caps_lock_sent_ = false;
  }
  watch_.Poll();
  return watch_.CapsLockLocked() ? 1 : 0;
}

void X11Keys::BeginText() {
  const std::lock_guard lock(mutex_);
  watch_.Poll();
  if (watch_.TakeLayoutChange() || watch_.Group() != user_group_) ReadLayout();
  FollowUsersGroup();
  // A text that ended without Flush() (none should) leaves no group behind.
  LockGroup(user_group_);
  wanted_group_ = user_group_;
  in_text_ = true;
}

int16_t X11Keys::VkKeyScanEx(char32_t character) {
  const std::lock_guard lock(mutex_);
  // The group the keys go under now, then the user's, then any other: a
  // run of characters stays in one group as long as it can.
  const int16_t here = tables_[typing_group_].Map(character);
  if (here != -1) {
    wanted_group_ = typing_group_;
    return here;
  }
  const int16_t users = tables_[user_group_].Map(character);
  // Outside a text nothing would put the group back: the user's layout only.
  if (users != -1 || !in_text_) {
    wanted_group_ = user_group_;
    return users;
  }
  for (unsigned group = 0; group < tables_.size(); ++group) {
    const int16_t mapping = tables_[group].Map(character);
    if (mapping != -1) {
      wanted_group_ = group;
      return mapping;
    }
  }
  // Typed on a spare key, which has one group and reads the same in every
  // group: no change.
  wanted_group_ = typing_group_;
  return -1;
}

std::vector<uint8_t> X11Keys::AltGrKeys() {
  const std::lock_guard lock(mutex_);
  if (!tables_[wanted_group_].Keycode(kVkRMenu)) return {};
  return {kVkRMenu};
}

void X11Keys::KeybdEvent(uint8_t virtual_key, uint8_t /*scan_code*/, uint32_t flags,
                         uintptr_t /*extra_info*/) {
  const std::lock_guard lock(mutex_);
  LockGroup(wanted_group_);
  const std::optional<unsigned> keycode = tables_[typing_group_].Keycode(virtual_key);
  if (!keycode) return;  // a key this layout does not have
  const bool press = (flags & kKeyEventKeyUp) == 0;
  XTestFakeKeyEvent(display_.get(), *keycode, press ? True : False, CurrentTime);
  if (virtual_key == kVkCapital) caps_lock_sent_ = true;
  // Queued in order, with no delay; sent when the text ends or typing
  // pauses (see deferred_flush.h for why not after every event).
  flush_.Queued();
}

void X11Keys::TypeCharacter(char32_t character) {
  std::unique_lock lock(mutex_);
  // The user may have switched the group while it waited.
  if (spare_.Type(character, lock)) {
    watch_.Query();
    FollowUsersGroup();
  }
  flush_.Queued();
}

void X11Keys::Flush() {
  const std::lock_guard lock(mutex_);
  if (typing_group_ != user_group_) RestoreUsersGroup();
  wanted_group_ = user_group_;
  in_text_ = false;
  flush_.FlushNow();
  spare_.Sent();
}

}  // namespace keyboard::x11
