/*
 * Calls pass straight to the wrapped backend when there is one. Without it the methods answer like
 * a keyboard with no keys and none pressed, so callers need no null check.
 */
#include "keyboard/desktop/noticed_keys.h"

namespace keyboard::desktop {

NoticedKeys::NoticedKeys(std::unique_ptr<KeyService> keys, std::string notice)
    : keys_(std::move(keys)), notice_(std::move(notice)) {}

int16_t NoticedKeys::GetKeyState(uint8_t virtual_key) {
  return keys_ ? keys_->GetKeyState(virtual_key) : 0;
}

void NoticedKeys::BeginText() {
  if (keys_) keys_->BeginText();
}

int16_t NoticedKeys::VkKeyScanEx(char32_t character) {
  // As in Windows, -1 means that no key types the character.
  return keys_ ? keys_->VkKeyScanEx(character) : int16_t{-1};
}

std::vector<uint8_t> NoticedKeys::AltGrKeys() {
  return keys_ ? keys_->AltGrKeys() : std::vector<uint8_t>{};
}

void NoticedKeys::KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                             uintptr_t extra_info) {
  if (keys_) keys_->KeybdEvent(virtual_key, scan_code, flags, extra_info);
}

void NoticedKeys::TypeCharacter(char32_t character) {
  if (keys_) keys_->TypeCharacter(character);
}

bool NoticedKeys::TypesDataSeparators() {
  return keys_ && keys_->TypesDataSeparators();
}

char32_t NoticedKeys::ByteToCharacter(uint8_t byte) {
  // The qualified call runs the base class's own conversion, so bytes still become characters with
  // no backend.
  return keys_ ? keys_->ByteToCharacter(byte) : KeyService::ByteToCharacter(byte);
}

void NoticedKeys::Flush() {
  if (keys_) keys_->Flush();
}

}  // namespace keyboard::desktop
