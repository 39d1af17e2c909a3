#include "keyboard/wayland/virtual_keyboard_keys.h"

#include <system_error>
#include <thread>
#include <utility>

#include "keyboard/control_keys.h"
#include "keyboard/key_mapping.h"
#include "keyboard/left_out.h"

namespace keyboard::wayland {
namespace {

constexpr uint8_t kFirstCharacterKey = 0x30;
constexpr uint32_t kShiftMask = 1;  // Shift is the keymap's first modifier

// A client hears of a new keyboard a moment after it appears on the seat:
// a key sent before is lost.
constexpr std::chrono::milliseconds kKeyboardSettle{100};

// A connection that failed at once (no compositor at the socket) is tried
// again at every text; one that failed after waiting for an answer (a
// compositor that hangs) not for a while, so that texts are not held up.
constexpr std::chrono::milliseconds kQuickFailure{100};
constexpr std::chrono::seconds kJoinPause{10};

// Short: the status line has room for about seventy characters.
constexpr char kLost[] = "Нет связи с рабочим столом: сканы не набираются";
constexpr char kWasLost[] = "Связь с рабочим столом прерывалась: часть сканов не набрана";
constexpr char kKeymapUnsent[] = "Часть текста не набрана: не удалось передать раскладку";

std::optional<uint32_t> CodeOf(uint8_t virtual_key) {
  if (const std::optional<uint32_t> code = ControlKeyCode(virtual_key)) return code;
  const size_t index = static_cast<size_t>(virtual_key - kFirstCharacterKey);
  if (virtual_key >= kFirstCharacterKey && index < kCharacterCodes.size()) {
    return kCharacterCodes[index];
  }
  return std::nullopt;
}

int16_t Mapping(KeyPlace place) {
  return static_cast<int16_t>(EncodeKeyMapping(static_cast<uint8_t>(kFirstCharacterKey + place.key),
                                               place.shifted ? kShiftBit : 0));
}

}  // namespace

std::unique_ptr<VirtualKeyboardKeys> VirtualKeyboardKeys::Connect() {
  std::unique_ptr<VirtualKeyboardKeys> keys(new VirtualKeyboardKeys);
  const std::lock_guard lock(keys->mutex_);
  if (!keys->Join()) return nullptr;
  return keys;
}

bool VirtualKeyboardKeys::Join() {
  const auto start = std::chrono::steady_clock::now();
  if (start < next_join_) return false;
  std::unique_ptr<VirtualKeyboardClient> client = VirtualKeyboardClient::Connect(keymap_.Text());
  if (client) {
    client->Ready();  // a keymap that cannot be sent now is tried again before the first key
    client->Flush();
  }
  if (!client || client->Lost()) {
    if (std::chrono::steady_clock::now() - start >= kQuickFailure) next_join_ = start + kJoinPause;
    return false;
  }
  std::this_thread::sleep_for(kKeyboardSettle);
  client_ = std::move(client);
  return true;
}

void VirtualKeyboardKeys::SendKey(uint32_t code, bool press) {
  // The compositor passes on the modifier state the client says it holds,
  // not the one its keys would make.
  const bool sent = client_->Key(code, press) &&
                    (code != kShiftCode || client_->Modifiers(press ? kShiftMask : 0));
  if (!sent) LeftOut();
}

void VirtualKeyboardKeys::LeftOut() {
  if (client_ && !client_->Lost()) {
    Tell(kKeymapUnsent);
    return;
  }
  client_.reset();
  left_out_while_lost_ = true;
  Tell(kLost);
}

void VirtualKeyboardKeys::Tell(std::string notice) {
  if (notice == notice_) return;
  notice_ = std::move(notice);
  notice_changed_ = true;
}

void VirtualKeyboardKeys::Retell() {
  std::function<void()> listener;
  {
    const std::lock_guard lock(mutex_);
    if (!notice_changed_) return;
    notice_changed_ = false;
    listener = listener_;
  }
  if (listener) listener();
}

std::string VirtualKeyboardKeys::Notice() {
  const std::lock_guard lock(mutex_);
  return notice_;
}

void VirtualKeyboardKeys::SetNoticeListener(std::function<void()> listener) {
  const std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void VirtualKeyboardKeys::PortClosed() {
  {
    const std::lock_guard lock(mutex_);
    // What was left out has been told; a connection still missing stays so.
    if (client_) Tell({});
  }
  Retell();
}

int16_t VirtualKeyboardKeys::GetKeyState(uint8_t /*virtual_key*/) {
  return 0;  // the keymap has no Caps Lock, and the keyboard is ours alone
}

void VirtualKeyboardKeys::BeginText() {
  {
    const std::lock_guard lock(mutex_);
    // Finds a connection that ended since the last text before its keys,
    // and gives our keymap back if the compositor put another one on.
    if (client_) client_->Ready();
    if (client_ && client_->Lost()) client_.reset();
    if (!client_) {
      if (Join()) {
        if (left_out_while_lost_) Tell(kWasLost);
        left_out_while_lost_ = false;
      } else {
        Tell(kLost);
      }
    }
  }
  Retell();
}

int16_t VirtualKeyboardKeys::VkKeyScanEx(char32_t character) {
  if (HasControlKey(character)) return static_cast<int16_t>(ControlKeyMapping(character));
  const std::lock_guard lock(mutex_);
  const std::optional<KeyPlace> place = keymap_.Find(character);
  return place ? Mapping(*place) : static_cast<int16_t>(kNoKey);
}

std::vector<uint8_t> VirtualKeyboardKeys::AltGrKeys() {
  return {};
}

void VirtualKeyboardKeys::KeybdEvent(uint8_t virtual_key, uint8_t /*scan_code*/, uint32_t flags,
                                     uintptr_t /*extra_info*/) {
  const std::optional<uint32_t> code = CodeOf(virtual_key);
  if (!code) return;
  {
    const std::lock_guard lock(mutex_);
    if (client_) {
      SendKey(*code, (flags & kKeyEventKeyUp) == 0);
    } else {
      LeftOut();
    }
  }
  Retell();
}

void VirtualKeyboardKeys::TypeCharacter(char32_t character) {
  {
    const std::lock_guard lock(mutex_);
    if (client_) {
      TypeNewCharacter(character);
    } else {
      LeftOut();
    }
  }
  Retell();
}

void VirtualKeyboardKeys::TypeNewCharacter(char32_t character) {
  const OwnKeymap before = keymap_;
  const KeyPlace place = keymap_.Add(character);
  try {
    client_->Keymap(keymap_.Text());
  } catch (const std::system_error&) {
    // The keyboard keeps the keymap it had: so does the place.
    keymap_ = before;
    Tell(LeftOutNotice(character, "не удалось передать раскладку"));
    return;
  }
  const uint32_t code = kCharacterCodes[place.key];
  if (place.shifted) SendKey(kShiftCode, true);
  SendKey(code, true);
  SendKey(code, false);
  if (place.shifted) SendKey(kShiftCode, false);
}

void VirtualKeyboardKeys::Flush() {
  {
    const std::lock_guard lock(mutex_);
    if (client_) {
      client_->Flush();
      if (client_->Lost()) LeftOut();  // its last keys may not have come
    }
  }
  Retell();
}

}  // namespace keyboard::wayland
