// A recording stand-in for the platform's key services, for tests: it injects
// nothing, remembers every key event and every character typed as itself in
// call order, and answers the mapping, AltGr, byte and Caps Lock questions
// from values the test controls.
//
// Link keyboard_fake instead of a platform backend; the keystroke routines
// then type with Keys(). Typical use:
//
//   keyboard::fake::Keys().Clear();
//   SendKeys("PRE12345\r");
//   EXPECT_EQ(keyboard::fake::Keys().TypedText(), "PRE12345\r");
//
// The default layout is US English as Windows maps it (see us_layout.h):
// no AltGr characters and nothing outside ASCII, so those go through
// TypeCharacter unless a test maps them. LF maps to Ctrl+Return like on
// Windows and the typing routines do not press Ctrl for it, so a typed
// "\r\n" reads back as "\r\r". Received bytes mean what Windows-1252 says.
//
// The fake is safe to use from several threads (one lock around its state).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "keyboard/keyboard.h"

namespace keyboard::fake {

// One call of KeybdEvent, or of TypeCharacter when `character` is not 0.
struct KeyEvent {
  uint8_t virtual_key = 0;
  uint8_t scan_code = 0;
  uint32_t flags = 0;  // 0 press, kKeyEventKeyUp release
  uintptr_t extra_info = 0;
  char32_t character = 0;  // typed as itself

  bool operator==(const KeyEvent&) const = default;
};

// As "down 0x41", "up 0x10 scan 0x1E", "char U+20AC": readable test failures.
std::ostream& operator<<(std::ostream& out, const KeyEvent& event);

// Shorthands for building expected event lists.
inline KeyEvent Down(uint8_t virtual_key) {
  return {virtual_key, 0, 0, 0};
}
inline KeyEvent Up(uint8_t virtual_key) {
  return {virtual_key, 0, kKeyEventKeyUp, 0};
}
inline KeyEvent Char(char32_t character) {
  return {0, 0, 0, 0, character};
}

class FakeKeys final : public KeyService {
 public:
  FakeKeys();

  // KeyService. GetKeyState(VK_CAPITAL) has bit 0 set while the Caps Lock
  // toggle is on; a press of VK_CAPITAL flips the toggle, as a keyboard does.
  // VkKeyScanEx answers from the mapping table and remembers the character
  // asked. AltGrKeys answers {VK_RMENU} unless told otherwise.
  int16_t GetKeyState(uint8_t virtual_key) override;
  void BeginText() override;
  int16_t VkKeyScanEx(char32_t character) override;
  std::vector<uint8_t> AltGrKeys() override;
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override;
  void TypeCharacter(char32_t character) override;
  // True unless a test says otherwise.
  bool TypesDataSeparators() override;
  char32_t ByteToCharacter(uint8_t byte) override;
  // Records a Flush as the number of events recorded by then.
  void Flush() override;
  // What SetNotice said; empty by default.
  std::string Notice() override;
  void SetNoticeListener(std::function<void()> listener) override;
  // Counted, as the port's openings and closings.
  void PortOpened() override;
  void PortClosed() override;
  // Counted, as the scans begun.
  void BeginScan() override;

  // Every event so far, in call order.
  std::vector<KeyEvent> Events() const;
  // Every character given to VkKeyScanEx so far, in call order, as UTF-8.
  std::string Lookups() const;
  // One entry per Flush so far: how many events had been recorded then.
  std::vector<size_t> FlushPoints() const;
  // How many texts have begun (BeginText calls).
  int TextsBegun() const;
  // How many times AltGrKeys was asked.
  int AltGrQuestions() const;

  // What the recorded events type under the current mapping table, as UTF-8:
  // a press of a key adds the character that the table maps to that key with
  // the modifiers held then (Shift; AltGr held as VK_RMENU or as VK_CONTROL
  // with VK_MENU), a character typed as itself adds itself. Caps Lock taps
  // are ignored. Throws std::logic_error for a press that types nothing
  // there, or one made with Ctrl alone or Alt alone held (a shortcut).
  std::string TypedText() const;

  void SetCapsLock(bool on);
  bool CapsLock() const;

  // Makes VkKeyScanEx(character) answer `mapping` until the next Clear().
  void SetMapping(char32_t character, uint16_t mapping);
  // Makes AltGrKeys() answer `keys` until the next Clear().
  void SetAltGrKeys(std::vector<uint8_t> keys);
  // Makes TypesDataSeparators() answer `types` until the next Clear().
  void SetTypesDataSeparators(bool types);
  // Makes ByteToCharacter(byte) answer `character` until the next Clear().
  void SetByteCharacter(uint8_t byte, char32_t character);

  // Makes Notice() answer `notice` until the next Clear().
  void SetNotice(std::string notice);
  // The same, then tells the listener, as the desktop's answers do.
  void ChangeNotice(std::string notice);
  // How many PortOpened and PortClosed calls came since the last Clear().
  int PortOpenings() const;
  int PortClosings() const;
  // How many BeginScan calls came since the last Clear().
  int ScansBegun() const;

  // Back to the start: no events, no lookups, Caps Lock off, default layout,
  // no notice, no port openings or closings (the listener stays).
  void Clear();

 private:
  uint16_t MappingOf(char32_t character) const;  // call with the lock held

  mutable std::mutex mutex_;
  std::vector<KeyEvent> events_;
  std::string lookups_;
  std::vector<size_t> flush_points_;
  std::map<char32_t, uint16_t> mappings_;  // differences from the US layout
  std::vector<uint8_t> altgr_keys_;
  bool types_data_separators_ = true;
  std::array<char32_t, 256> byte_characters_{};
  bool caps_lock_ = false;
  int texts_begun_ = 0;
  int altgr_questions_ = 0;
  std::string notice_;
  std::function<void()> notice_listener_;
  int port_openings_ = 0;
  int port_closings_ = 0;
  int scans_begun_ = 0;
};

// The one instance that the keystroke routines type with in a test program.
FakeKeys& Keys();

}  // namespace keyboard::fake
