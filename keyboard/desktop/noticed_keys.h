// Key services that work only in part: another backend's keys, with a notice
// for the status line saying which windows they reach.
#pragma once

#include <memory>
#include <string>

#include "keyboard/keyboard.h"

namespace keyboard::desktop {

class NoticedKeys final : public KeyService {
 public:
  // `keys` may be null: then nothing is typed at all.
  NoticedKeys(std::unique_ptr<KeyService> keys, std::string notice);

  int16_t GetKeyState(uint8_t virtual_key) override;
  void BeginText() override;
  int16_t VkKeyScanEx(char32_t character) override;
  std::vector<uint8_t> AltGrKeys() override;
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override;
  void TypeCharacter(char32_t character) override;
  bool TypesDataSeparators() override;
  char32_t ByteToCharacter(uint8_t byte) override;
  void Flush() override;
  std::string Notice() override { return notice_; }

 private:
  std::unique_ptr<KeyService> keys_;
  std::string notice_;
};

}  // namespace keyboard::desktop
