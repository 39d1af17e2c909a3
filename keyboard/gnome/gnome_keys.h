// The key service on GNOME Shell under Wayland: mutter's own remote-desktop
// keys (mutter_remote_keys.h), which ask no question, and where a client
// with an input method has the focus, the text as commits of an IBus engine
// of this program's own (ibus_typing.h), with only the control keys as keys.
//
// Why both: GNOME Shell passes keys to a client with an input method
// through IBus, which loses or carries over Shift when keys come fast, and
// mutter reads keys in the active layout only (a Latin letter on a Russian
// desk is a Cyrillic one). A commit is exact in every layout. A client
// without an input method gets keys straight from mutter: exact, but only
// what the active layout has (active_layout.h); any other character is left
// out and named in the status line.
//
// The session follows the port: started when it opens; when it closes,
// ended once the text then in progress (the postfix of a scan cut short)
// is typed, or after a while. Main thread only.
#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keyboard/gnome/ibus_typing.h"
#include "keyboard/gnome/mutter_remote_keys.h"
#include "keyboard/keyboard.h"
#include "keyboard/portal/seat_keymap.h"
#include "keyboard/x11/key_table.h"

namespace keyboard::gnome {

class GnomeKeys final : public KeyService {
 public:
  // Nothing unless GNOME Shell runs with mutter's remote desktop.
  static std::unique_ptr<GnomeKeys> Connect();
  ~GnomeKeys() override;
  GnomeKeys(const GnomeKeys&) = delete;
  GnomeKeys& operator=(const GnomeKeys&) = delete;

  int16_t GetKeyState(uint8_t virtual_key) override;
  void BeginText() override;
  int16_t VkKeyScanEx(char32_t character) override;
  std::vector<uint8_t> AltGrKeys() override;
  void KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                  uintptr_t extra_info) override;
  void TypeCharacter(char32_t character) override;
  void Flush() override;
  std::string Notice() override { return notice_; }
  void SetNoticeListener(std::function<void()> listener) override;
  void PortOpened() override;
  void PortClosed() override;

 private:
  enum class Route {
    kNone,         // no session: nothing is typed
    kInputMethod,  // text as commits, control keys as keys
    kKeys,         // everything as keys of the active layout
  };

  GnomeKeys(std::unique_ptr<MutterRemoteKeys> remote, std::unique_ptr<IbusTyping> ibus,
            std::unique_ptr<portal::SeatKeymap> seat);
  // The held text goes with the key `code`; waits until the key has passed
  // IBus, so that a later text cannot overtake it.
  void KeyWithText(uint32_t code, bool pressed);
  void Key(uint32_t code, bool pressed);
  void End();
  void Tell(std::string notice);

  std::unique_ptr<MutterRemoteKeys> remote_;
  std::unique_ptr<IbusTyping> ibus_;          // null without IBus
  std::unique_ptr<portal::SeatKeymap> seat_;  // null where it cannot be read
  bool open_ = false;                         // the port is open
  Route route_ = Route::kNone;
  x11::KeyTable table_;    // the active layout's, for kKeys
  std::string held_;       // text of kInputMethod not yet handed to IBus
  bool left_out_ = false;  // a character of this text was left out
  unsigned long passed_before_ = 0;
  std::string notice_;
  std::function<void()> listener_;
};

}  // namespace keyboard::gnome
