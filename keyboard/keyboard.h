// Keystroke synthesis: typing a byte string into the focused window as key
// events, through three keyboard services with user32's semantics.
#pragma once

#include <cstdint>
#include <string>

namespace keyboard {

inline constexpr uint8_t kVkShift = 0x10;
inline constexpr uint8_t kVkCapital = 0x14;
inline constexpr uint32_t kKeyEventKeyUp = 2;

// The three services, in the Windows virtual-key code space:
//  - GetKeyState(VK_CAPITAL): bit 0 is 1 when Caps Lock is toggled on;
//  - VkKeyScanA(byte): low byte the virtual key, high byte the shift state
//    (bit 0 Shift, bit 1 Ctrl, bit 2 Alt); 0xFFFF when no key produces it;
//  - keybd_event(key, scan, flags, extra): one key event, in call order.
class KeyService {
 public:
  virtual ~KeyService() = default;
  virtual int16_t GetKeyState(uint8_t virtual_key) = 0;
  virtual int16_t VkKeyScanA(char character) = 0;
  virtual void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                          uintptr_t extra_info) = 0;
  // Hands every event given so far on to the platform. SendKeys calls it
  // once a text is typed, so that it returns with its events delivered while
  // a backend that batches events (X11) still sends a text in one go;
  // user32 passes each event on at once and needs nothing here.
  virtual void Flush() {}
};

// The platform's services; defined by the backend linked into the program.
KeyService& PlatformKeyService();

}  // namespace keyboard

// One key-down event.
void PressKey(uint8_t virtual_key);
// One key-up event.
void ReleaseKey(uint8_t virtual_key);
// A key-down then a key-up event with the given scan code.
void TapKey(uint8_t virtual_key, uint8_t scan_code);
// Types a byte string, byte by byte, with Caps Lock switched off meanwhile.
void SendKeys(std::string text);
