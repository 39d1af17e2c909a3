#include "keyboard/gnome/gnome_keys.h"

#include <gio/gio.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "keyboard/control_keys.h"
#include "keyboard/evdev_keys.h"
#include "keyboard/gnome/active_layout.h"
#include "keyboard/key_mapping.h"
#include "keyboard/left_out.h"
#include "keyboard/portal/lock_leds.h"
#include "keyboard/utf8.h"
#include "keyboard/wayland/seat_key_tables.h"
#include "lcl/glib/glib_ptr.h"

namespace keyboard::gnome {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kEvdevOffset = 8;  // XKB keycode = evdev code + 8

// mutter loses the first key after a session starts; the carrier key,
// which types nothing and switches no layout, goes first.
constexpr auto kWarm = 50ms;
// A key passes IBus in well under this; when it has not, it went straight
// to a client without an input method.
constexpr auto kPassLimit = 1s;
// GTK applies a commit the moment it reads it but queues keys: a commit
// read together with the key before it would be applied first. Text after
// a key waits until the client has surely taken that key.
constexpr auto kSettle = 20ms;

constexpr char kNotInLayout[] = "его нет в раскладке";
constexpr char kFocusLeft[] = "поле ввода сменилось";
constexpr char kNoSession[] = "Ввод невозможен: GNOME не дал удалённого управления";

std::optional<uint32_t> ControlCode(uint8_t virtual_key) {
  if (virtual_key == kVkCapital) return kCapsLockCode;
  return ControlKeyCode(virtual_key);
}

bool ShellRuns(GDBusConnection& bus) {
  GError* raw = nullptr;
  const glib::GVariantPtr owner(g_dbus_connection_call_sync(
      &bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.gnome.Shell"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr, &raw));
  const glib::GErrorPtr error(raw);
  gboolean has = FALSE;
  if (owner) g_variant_get(owner.get(), "(b)", &has);
  return has != FALSE;
}

}  // namespace

std::unique_ptr<GnomeKeys> GnomeKeys::Connect() {
  GError* raw = nullptr;
  const glib::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  const glib::GErrorPtr error(raw);
  // Bare mutter has the remote desktop too, but no input sources and no
  // input method of its own: the portal serves it.
  if (!bus || !ShellRuns(*bus)) return nullptr;
  std::unique_ptr<MutterRemoteKeys> remote = MutterRemoteKeys::Connect();
  if (!remote) return nullptr;
  return std::unique_ptr<GnomeKeys>(
      new GnomeKeys(std::move(remote), IbusTyping::Connect(), portal::SeatKeymap::Connect()));
}

GnomeKeys::GnomeKeys(std::unique_ptr<MutterRemoteKeys> remote, std::unique_ptr<IbusTyping> ibus,
                     std::unique_ptr<portal::SeatKeymap> seat)
    : remote_(std::move(remote)), ibus_(std::move(ibus)), seat_(std::move(seat)) {}

GnomeKeys::~GnomeKeys() {
  End();
}

void GnomeKeys::SetNoticeListener(std::function<void()> listener) {
  listener_ = std::move(listener);
}

void GnomeKeys::Tell(std::string notice) {
  if (notice == notice_) return;
  notice_ = std::move(notice);
  if (listener_) listener_();
}

void GnomeKeys::PortOpened() {
  open_ = true;
  if (remote_->Started()) return;
  if (!remote_->Start()) {
    Tell(kNoSession);
    return;
  }
  Tell({});
  // IBus may have come after the program (a program started with the
  // session): keys would then go through it, Shift unreliable.
  if (!ibus_) ibus_ = IbusTyping::Connect();
  if (ibus_) ibus_->Engage();
  Key(IbusTyping::kCarrierKey, true);
  Key(IbusTyping::kCarrierKey, false);
  std::this_thread::sleep_for(kWarm);
}

// Called only once the postfix of a scan cut short by "Закрыть" is typed.
void GnomeKeys::PortClosed() {
  open_ = false;
  End();
}

void GnomeKeys::End() {
  if (ibus_) ibus_->Disengage();
  remote_->Stop();
}

int16_t GnomeKeys::GetKeyState(uint8_t virtual_key) {
  // Commits do not go through Caps Lock. For keys GNOME tells an unfocused
  // program nothing, but mutter lights the seat's LEDs from its state.
  if (virtual_key != kVkCapital || route_ != Route::kKeys) return 0;
  return portal::CapsLockLit().value_or(false) ? 1 : 0;
}

void GnomeKeys::BeginText() {
  held_.clear();
  left_out_ = false;
  route_ = Route::kNone;
  if (!open_ || !remote_->Started()) return;
  // The user may have switched the input source, which puts the engine of
  // that source back.
  if (ibus_ && ibus_->Engage() && ibus_->Focused()) {
    route_ = Route::kInputMethod;
    return;
  }
  route_ = Route::kKeys;
  xkb_keymap* keymap = seat_ ? seat_->Current() : nullptr;
  const std::optional<xkb_layout_index_t> layout = ActiveLayout();
  table_ = keymap != nullptr ? wayland::SeatKeyTable(keymap, layout.value_or(0)) : x11::KeyTable();
}

int16_t GnomeKeys::VkKeyScanEx(char32_t character) {
  if (route_ == Route::kKeys) return table_.Map(character);
  return static_cast<int16_t>(ControlKeyMapping(character));
}

std::vector<uint8_t> GnomeKeys::AltGrKeys() {
  if (route_ == Route::kKeys && table_.Keycode(kVkRMenu)) return {kVkRMenu};
  return {};
}

void GnomeKeys::KeybdEvent(uint8_t virtual_key, uint8_t /*scan_code*/, uint32_t flags,
                           uintptr_t /*extra_info*/) {
  if (route_ == Route::kNone) return;
  const bool pressed = (flags & kKeyEventKeyUp) == 0;
  std::optional<uint32_t> code = ControlCode(virtual_key);
  if (route_ == Route::kKeys && !code) {
    const std::optional<unsigned> keycode = table_.Keycode(virtual_key);
    if (keycode) code = *keycode - kEvdevOffset;
  }
  if (!code) return;
  if (route_ == Route::kInputMethod && virtual_key != kVkShift) {
    KeyWithText(*code, pressed);
  } else {
    Key(*code, pressed);
  }
}

void GnomeKeys::TypeCharacter(char32_t character) {
  if (route_ == Route::kInputMethod) {
    AppendUtf8(held_, character);
  } else if (route_ == Route::kKeys && !left_out_) {
    left_out_ = true;  // the first of the text is named
    Tell(LeftOutNotice(character, kNotInLayout));
  }
}

void GnomeKeys::Flush() {
  if (route_ == Route::kInputMethod && !held_.empty()) {
    KeyWithText(IbusTyping::kCarrierKey, true);
    KeyWithText(IbusTyping::kCarrierKey, false);
  }
  route_ = Route::kNone;
}

void GnomeKeys::KeyWithText(uint32_t code, bool pressed) {
  if (pressed) {
    if (!held_.empty()) ibus_->Hold(std::exchange(held_, {}));
    passed_before_ = ibus_->Passed();
    Key(code, true);
    return;
  }
  Key(code, false);
  if (!ibus_->WaitPassed(passed_before_, kPassLimit)) {
    // The focus went to a client without an input method meanwhile.
    const std::string unsent = ibus_->TakeBack();
    if (!unsent.empty()) {
      char32_t first = 0;
      ForEachCodePoint(unsent, [&](char32_t c) {
        if (first == 0) first = c;
      });
      Tell(LeftOutNotice(first, kFocusLeft));
    }
    return;
  }
  std::this_thread::sleep_for(kSettle);
}

void GnomeKeys::Key(uint32_t code, bool pressed) {
  if (!remote_->Key(code, pressed)) Tell(kNoSession);
}

}  // namespace keyboard::gnome
