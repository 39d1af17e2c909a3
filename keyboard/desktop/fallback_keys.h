// Key services standing in for better ones the desktop did not grant:
// another backend's keys, whole, with a word in the status line on what is
// missing whenever the backend itself has nothing to say.
#pragma once

#include <memory>
#include <string>

#include "keyboard/keyboard.h"

namespace keyboard::desktop {

class FallbackKeys final : public KeyService {
 public:
  FallbackKeys(std::unique_ptr<KeyService> keys, std::string why);

  int16_t GetKeyState(uint8_t virtual_key) override { return keys_->GetKeyState(virtual_key); }
  void BeginText() override { keys_->BeginText(); }
  int16_t VkKeyScanEx(char32_t character) override { return keys_->VkKeyScanEx(character); }
  std::vector<uint8_t> AltGrKeys() override { return keys_->AltGrKeys(); }
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override {
    keys_->KeybdEvent(virtual_key, scan_code, flags, extra_info);
  }
  void TypeCharacter(char32_t character) override { keys_->TypeCharacter(character); }
  bool TypesDataSeparators() override { return keys_->TypesDataSeparators(); }
  char32_t ByteToCharacter(uint8_t byte) override { return keys_->ByteToCharacter(byte); }
  void Flush() override { keys_->Flush(); }
  std::string Notice() override;
  void SetNoticeListener(std::function<void()> listener) override {
    keys_->SetNoticeListener(std::move(listener));
  }
  void PortOpened() override { keys_->PortOpened(); }
  void PortClosed() override { keys_->PortClosed(); }

 private:
  std::unique_ptr<KeyService> keys_;
  std::string why_;
};

}  // namespace keyboard::desktop
