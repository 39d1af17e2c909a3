// Keystroke synthesis: typing text into the focused window as key events,
// through a small set of keyboard services with user32's semantics.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace keyboard {

inline constexpr uint8_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10,
                         kVkControl = 0x11, kVkMenu = 0x12, kVkCapital = 0x14, kVkEscape = 0x1B,
                         kVkRMenu = 0xA5;
inline constexpr uint32_t kKeyEventKeyUp = 2;

// The services, in the Windows virtual-key code space, on every system.
// The typing routines below are written once, against user32's services,
// and speak their language: they press VK_SHIFT (0x10) around shifted
// characters and the AltGrKeys() around AltGr ones, tap VK_CAPITAL (0x14) to
// switch Caps Lock off and on, read bit 0 of GetKeyState(VK_CAPITAL), and
// take a character's key and shift state from VkKeyScanExW's 16-bit answer
// (key_mapping.h), where 0xFF in either half means "no key types this".
// Rather than give the routines a second vocabulary (X keycodes, evdev
// codes, keysyms) and a second algorithm to keep in step, every backend
// answers in that code space and maps the virtual keys back to its own keys
// in KeybdEvent. What every backend shares is here and in the core: the
// control characters' keys (control_keys.h) and what a port byte means
// (ByteToCharacter).
//
// A text is typed with the layout of the window it goes to: BeginText fixes
// the layout the text's mappings use. A service may answer VkKeyScanEx with
// a key of another group of that keymap (X11: a Latin letter on a Russian
// desk); it then selects that group with the next KeybdEvent and restores
// the user's group at the latest in Flush. So the routines send a
// character's key events right after its VkKeyScanEx, asking nothing else
// in between but AltGrKeys(), and map the next character only once those
// events are given; Flush ends every text, however it ends.
class KeyService {
 public:
  virtual ~KeyService() = default;
  // Bit 0 of GetKeyState(VK_CAPITAL): Caps Lock toggled on.
  virtual int16_t GetKeyState(uint8_t virtual_key) = 0;
  // Called once at the start of every text, before any mapping: fixes the
  // keyboard layout that the text's mappings use (on Windows the layout of
  // the thread owning the foreground window; on X11 the active XKB group).
  virtual void BeginText() {}
  // Maps one character (a Unicode code point) in VkKeyScanExW's format
  // (key_mapping.h); -1 (kNoKey) when no key produces the character, also
  // when it sits behind a dead key.
  virtual int16_t VkKeyScanEx(char32_t character) = 0;
  // The virtual keys that hold AltGr on that layout, pressed in this order and
  // released in reverse. Empty when the layout has no way to hold AltGr.
  virtual std::vector<uint8_t> AltGrKeys() = 0;
  // One key event: keybd_event's meaning.
  virtual void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                          uintptr_t extra_info) = 0;
  // Types one character as itself, with no key of the layout.
  virtual void TypeCharacter(char32_t character) = 0;
  // Whether TypeCharacter brings the data separators (IsDataSeparator in
  // key_mapping.h) to the window as themselves, with no modifier held.
  // Where it does not, or the desktop would make something else of them,
  // they type nothing, as every other control character.
  virtual bool TypesDataSeparators() { return false; }
  // What one received port byte means; 0 when the byte means nothing there.
  // Windows-1252 unless the service knows better: on Windows the system's
  // ANSI code page does (Windows-1251 on Russian systems), and a Linux
  // desktop has no such setting of its own.
  virtual char32_t ByteToCharacter(uint8_t byte);
  // Hands every event given so far on to the platform. The typing routines
  // call it once a text is typed, so that they return with the text's events
  // delivered while a backend that batches events (X11) still sends a text
  // in one go; user32 passes each event on at once and needs nothing here.
  virtual void Flush() {}
  // What the user should know about typing on this desktop (in the status
  // line), such as that keys reach only some windows; empty when all is well.
  virtual std::string Notice() { return {}; }
  // Called on the main thread whenever Notice() changes by itself (an answer
  // from the desktop); services whose notice never changes ignore it.
  virtual void SetNoticeListener(std::function<void()> /*listener*/) {}
  // The port that brings the texts opened and closed. Services that need a
  // session with the desktop (and its consent) hold one only while the
  // port is open; the others need nothing here.
  virtual void PortOpened() {}
  virtual void PortClosed() {}
  // A scan begins: its prefix is the next text. Services that hold texts
  // for a while (awaiting the desktop's consent) drop a scan whole or not
  // at all; the others need nothing here.
  virtual void BeginScan() {}
};

// The services this machine types with, as the backend linked into the
// program chooses them (defined there). Throws Exception when they cannot
// be had (an X server without XTEST). The program's main owns them through
// a KeyServiceOwner (key_service_owner.h), which the keystroke routines
// below use.
std::unique_ptr<KeyService> CreateKeyService();

}  // namespace keyboard

// One key-down event.
void PressKey(uint8_t virtual_key);
// One key-up event.
void ReleaseKey(uint8_t virtual_key);
// A key-down then a key-up event with the given scan code.
void TapKey(uint8_t virtual_key, uint8_t scan_code);
// Types received port bytes, each byte one character as ByteToCharacter says,
// with Caps Lock switched off meanwhile.
void SendKeys(std::string text);
// Types edit-field text (UTF-8), one code point at a time, the same way.
void SendText(std::string utf8);
// The key services' notice for the status line; empty when all is well or
// there are no key services.
std::string KeyServiceNotice();
// Whom to tell when that notice changes by itself; main thread.
void SetKeyServiceNoticeListener(std::function<void()> listener);
// The port opened (a click on the open button succeeded) and closed (the
// close button, or the window going). A device pulled out and plugged back
// is neither: the port stays open meanwhile.
void KeyServicePortOpened();
void KeyServicePortClosed();
// A scan begins: its prefix is typed next.
void KeyServiceScanBegins();
