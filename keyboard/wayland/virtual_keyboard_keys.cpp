#include "keyboard/wayland/virtual_keyboard_keys.h"

#include <thread>

#include "keyboard/key_mapping.h"
#include "keyboard/windows1252.h"

namespace keyboard::wayland {
namespace {

constexpr uint8_t kFirstCharacterKey = 0x30;
constexpr uint32_t kShiftMask = 1;  // Shift is the keymap's first modifier

// A client hears of a new keyboard a moment after it appears on the seat:
// a key sent before is lost.
constexpr std::chrono::milliseconds kKeyboardSettle{100};

std::optional<uint32_t> CodeOf(uint8_t virtual_key) {
  switch (virtual_key) {
    case kVkEscape:
      return kEscapeCode;
    case kVkBack:
      return kBackspaceCode;
    case kVkTab:
      return kTabCode;
    case kVkReturn:
      return kReturnCode;
    case kVkShift:
      return kShiftCode;
    default:
      break;
  }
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
  std::unique_ptr<VirtualKeyboardClient> client = VirtualKeyboardClient::Connect();
  if (!client) return nullptr;
  return std::unique_ptr<VirtualKeyboardKeys>(new VirtualKeyboardKeys(std::move(client)));
}

VirtualKeyboardKeys::VirtualKeyboardKeys(std::unique_ptr<VirtualKeyboardClient> client)
    : client_(std::move(client)) {
  const std::lock_guard lock(mutex_);
  UploadKeymap();
  client_->Flush();
  std::this_thread::sleep_for(kKeyboardSettle);
}

void VirtualKeyboardKeys::UploadKeymap() {
  client_->Keymap(keymap_.Text());
}

void VirtualKeyboardKeys::SendKey(uint32_t code, bool press) {
  client_->Key(code, press);
  // The compositor passes on the modifier state the client says it holds,
  // not the one its keys would make.
  if (code == kShiftCode) client_->Modifiers(press ? kShiftMask : 0);
}

int16_t VirtualKeyboardKeys::GetKeyState(uint8_t /*virtual_key*/) {
  return 0;  // the keymap has no Caps Lock, and the keyboard is ours alone
}

void VirtualKeyboardKeys::BeginText() {
  const std::lock_guard lock(mutex_);
  if (client_->KeymapAnnounced()) UploadKeymap();
}

int16_t VirtualKeyboardKeys::VkKeyScanEx(char32_t character) {
  switch (character) {
    case U'\r':
      return kVkReturn;
    case U'\n':
      return static_cast<int16_t>(EncodeKeyMapping(kVkReturn, kCtrlBit));  // as on Windows
    case U'\t':
      return kVkTab;
    case U'\b':
      return kVkBack;
    case U'\x1b':
      return kVkEscape;
    default:
      break;
  }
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
  const std::lock_guard lock(mutex_);
  SendKey(*code, (flags & kKeyEventKeyUp) == 0);
}

void VirtualKeyboardKeys::TypeCharacter(char32_t character) {
  const std::lock_guard lock(mutex_);
  const KeyPlace place = keymap_.Add(character);
  UploadKeymap();
  const uint32_t code = kCharacterCodes[place.key];
  if (place.shifted) SendKey(kShiftCode, true);
  SendKey(code, true);
  SendKey(code, false);
  if (place.shifted) SendKey(kShiftCode, false);
}

char32_t VirtualKeyboardKeys::ByteToCharacter(uint8_t byte) {
  return Windows1252Character(byte);
}

void VirtualKeyboardKeys::Flush() {
  const std::lock_guard lock(mutex_);
  client_->Flush();
}

}  // namespace keyboard::wayland
