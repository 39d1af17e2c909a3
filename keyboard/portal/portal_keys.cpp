#include "keyboard/portal/portal_keys.h"

#include "keyboard/control_keys.h"
#include "keyboard/key_mapping.h"
#include "keyboard/portal/kde_layouts.h"
#include "keyboard/portal/lock_leds.h"

namespace keyboard::portal {
namespace {

using State = RemoteDesktopSession::State;

// The first key after Start is lost on GNOME, and KDE's portal, when it
// has just started, looks up the first keys on a US keymap of its own
// until the compositor's has come: a key that does nothing goes first, and
// the texts a moment later. Not a modifier: it reaches the focused window,
// where Shift alone switches the layout with some layout options and the
// input mode of some input methods. The evdev keymap of every layout has
// XF86Launch5 on F14 (both portals find it on the first layout), which no
// desktop binds and no text field types.
constexpr guint kWarmMs = 300;
constexpr uint32_t kWarmKeysym = XKB_KEY_XF86Launch5;

std::optional<uint32_t> KeysymOf(uint8_t virtual_key) {
  switch (virtual_key) {
    case kVkReturn:
      return XKB_KEY_Return;
    case kVkTab:
      return XKB_KEY_Tab;
    case kVkBack:
      return XKB_KEY_BackSpace;
    case kVkEscape:
      return XKB_KEY_Escape;
    case kVkShift:
      return XKB_KEY_Shift_L;
    case kVkCapital:
      return XKB_KEY_Caps_Lock;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<PortalKeys> PortalKeys::Connect(std::filesystem::path leds) {
  GError* raw = nullptr;
  glib::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  const glib::GErrorPtr error(raw);
  if (!bus) return nullptr;
  // A bus that goes away takes the typing with it, not the program.
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  if (!RemoteDesktopSession::Offered(*bus)) return nullptr;
  std::unique_ptr<KeysymCheck> check =
      KwinOffered(*bus) ? KdeKeysymCheck(*bus) : GnomeKeysymCheck();
  return std::unique_ptr<PortalKeys>(
      new PortalKeys(std::move(bus), std::move(check), std::move(leds)));
}

PortalKeys::PortalKeys(glib::GObjectPtr<GDBusConnection> bus, std::unique_ptr<KeysymCheck> check,
                       std::filesystem::path leds)
    : bus_(std::move(bus)),
      check_(std::move(check)),
      seat_(SeatKeymap::Connect()),
      leds_(std::move(leds)),
      session_(*bus_, [this](State state) { Changed(state); }) {}

PortalKeys::~PortalKeys() {
  StopWarming();
}

void PortalKeys::SetNoticeListener(std::function<void()> listener) {
  listener_ = std::move(listener);
}

void PortalKeys::Retell() {
  std::string notice = consent_.Notice();
  if (notice == notice_) return;
  notice_ = std::move(notice);
  if (listener_) listener_();
}

void PortalKeys::PortOpened() {
  consent_.PortOpened();
  session_.Open();
}

void PortalKeys::PortClosed() {
  consent_.PortClosed();
  StopWarming();
  session_.Close();
  Retell();
}

void PortalKeys::Changed(State state) {
  switch (state) {
    case State::kWaiting:
      Retell();
      return;
    case State::kStarted:
      consent_.Agreed();
      session_.Keysym(kWarmKeysym, true);
      session_.Keysym(kWarmKeysym, false);
      StopWarming();
      warming_ = g_timeout_add(kWarmMs, &PortalKeys::OnWarm, this);
      return;
    case State::kRefused:
      StopWarming();
      consent_.Refused();
      Retell();
      return;
    case State::kLost:
      // Asked again at once: the portal is started anew by the asking.
      StopWarming();
      consent_.Lost(session_.LostKeys());
      session_.Open();
      Retell();
      return;
    case State::kClosed:
      return;
  }
}

gboolean PortalKeys::OnWarm(gpointer self) {
  auto& keys = *static_cast<PortalKeys*>(self);
  keys.warming_ = 0;
  for (const auto& [keysym, pressed] : keys.consent_.Warmed())
    keys.session_.Keysym(keysym, pressed);
  keys.Retell();
  return G_SOURCE_REMOVE;
}

void PortalKeys::StopWarming() {
  if (warming_ != 0) g_source_remove(warming_);
  warming_ = 0;
}

int16_t PortalKeys::GetKeyState(uint8_t virtual_key) {
  // Both desktops type a letter's keysym on its key, with Shift for a
  // capital: Caps Lock on turns its case.
  if (virtual_key != kVkCapital) return 0;
  return CapsLockLit(leds_).value_or(false) ? 1 : 0;
}

void PortalKeys::BeginScan() {
  consent_.BeginScan();
}

void PortalKeys::BeginText() {
  consent_.BeginText();
  check_->BeginText(seat_ ? seat_->Current() : nullptr);
}

int16_t PortalKeys::VkKeyScanEx(char32_t character) {
  // Every other character goes as a keysym of its own.
  return static_cast<int16_t>(ControlKeyMapping(character));
}

std::vector<uint8_t> PortalKeys::AltGrKeys() {
  return {};
}

void PortalKeys::KeybdEvent(uint8_t virtual_key, uint8_t /*scan_code*/, uint32_t flags,
                            uintptr_t /*extra_info*/) {
  const std::optional<uint32_t> keysym = KeysymOf(virtual_key);
  if (!keysym || !MayType(*keysym, 0)) return;
  Send(*keysym, (flags & kKeyEventKeyUp) == 0);
}

void PortalKeys::TypeCharacter(char32_t character) {
  const xkb_keysym_t keysym = xkb_utf32_to_keysym(character);
  if (keysym == XKB_KEY_NoSymbol || !MayType(keysym, character)) return;
  Send(keysym, true);
  Send(keysym, false);
}

bool PortalKeys::MayType(xkb_keysym_t keysym, char32_t character) {
  if (check_->TypesAsItself(keysym)) return true;
  consent_.LeftOut(
      character, check_->LayoutKnown() ? Consent::Why::kNotOnLayout : Consent::Why::kLayoutUnknown);
  Retell();
  return false;
}

void PortalKeys::Send(uint32_t keysym, bool pressed) {
  if (consent_.Take({keysym, pressed}) == Consent::Route::kSend) session_.Keysym(keysym, pressed);
}

}  // namespace keyboard::portal
