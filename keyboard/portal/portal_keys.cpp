#include "keyboard/portal/portal_keys.h"

#include "keyboard/key_mapping.h"
#include "keyboard/portal/kde_keysym_route.h"
#include "keyboard/portal/kde_layouts.h"
#include "keyboard/utf8.h"
#include "keyboard/windows1252.h"

namespace keyboard::portal {
namespace {

using State = RemoteDesktopSession::State;

// About eight thousand characters: seconds of a scanner at full speed.
constexpr size_t kHeldEvents = 16384;
// The first key after Start is lost on GNOME, and KDE's portal, when it
// has just started, looks up the first keys on a US keymap of its own
// until the compositor's has come: a Shift press and release go first
// (Shift is the same key on both), and the texts a moment later.
constexpr guint kWarmMs = 300;

// Short: the status line has room for about seventy characters.
constexpr char kWaiting[] = "Ожидаем разрешения на ввод с клавиатуры…";
constexpr char kRefused[] = "Ввод запрещён: рабочий стол не дал разрешения";
constexpr char kDropped[] = "Часть сканов отброшена: долго ждали разрешения";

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
    default:
      return std::nullopt;
  }
}

bool OnAnyLayout(xkb_keymap* keymap, xkb_keysym_t keysym) {
  const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap);
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap);
       ++code) {
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
      const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, layout);
      for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, code, layout, level, &syms);
        for (int i = 0; i < count; ++i) {
          if (syms[i] == keysym) return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<PortalKeys> PortalKeys::Connect() {
  GError* raw = nullptr;
  glib::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  const glib::GErrorPtr error(raw);
  if (!bus) return nullptr;
  // A bus that goes away takes the typing with it, not the program.
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  if (!RemoteDesktopSession::Offered(*bus)) return nullptr;
  const bool kde = KwinOffered(*bus);
  return std::unique_ptr<PortalKeys>(new PortalKeys(std::move(bus), kde));
}

PortalKeys::PortalKeys(glib::GObjectPtr<GDBusConnection> bus, bool kde)
    : bus_(std::move(bus)),
      kde_(kde),
      seat_(SeatKeymap::Connect()),
      session_(*bus_, [this](State state) { Changed(state); }) {}

PortalKeys::~PortalKeys() {
  StopWarming();
}

void PortalKeys::SetNoticeListener(std::function<void()> listener) {
  listener_ = std::move(listener);
}

void PortalKeys::Retell() {
  std::string notice;
  if (!port_open_) {
    notice.clear();
  } else if (session_.state() == State::kRefused) {
    notice = kRefused;
  } else if (!ready_) {
    notice = kWaiting;
  } else if (dropped_) {
    notice = kDropped;
  } else {
    notice = left_out_;
  }
  if (notice == notice_) return;
  notice_ = std::move(notice);
  if (listener_) listener_();
}

void PortalKeys::PortOpened() {
  port_open_ = true;
  session_.Open();
}

void PortalKeys::PortClosed() {
  port_open_ = false;
  StopWarming();
  session_.Close();
  ready_ = false;
  held_.clear();
  dropped_ = false;
  left_out_.clear();
  Retell();
}

void PortalKeys::Changed(State state) {
  switch (state) {
    case State::kWaiting:
      Retell();
      return;
    case State::kStarted:
      session_.Keysym(XKB_KEY_Shift_L, true);
      session_.Keysym(XKB_KEY_Shift_L, false);
      StopWarming();
      warming_ = g_timeout_add(kWarmMs, &PortalKeys::OnWarm, this);
      return;
    case State::kRefused:
      StopWarming();
      ready_ = false;
      held_.clear();
      Retell();
      return;
    case State::kClosed:
      return;
  }
}

gboolean PortalKeys::OnWarm(gpointer self) {
  auto& keys = *static_cast<PortalKeys*>(self);
  keys.warming_ = 0;
  keys.ready_ = true;
  for (const auto& [keysym, pressed] : keys.held_) keys.session_.Keysym(keysym, pressed);
  keys.held_.clear();
  keys.Retell();
  return G_SOURCE_REMOVE;
}

void PortalKeys::StopWarming() {
  if (warming_ != 0) g_source_remove(warming_);
  warming_ = 0;
}

int16_t PortalKeys::GetKeyState(uint8_t /*virtual_key*/) {
  return 0;  // keysyms do not go through Caps Lock
}

void PortalKeys::BeginText() {
  // Whole texts are held or dropped, never a part of one.
  holding_text_ = held_.size() < kHeldEvents;
  if (!holding_text_ && !ready_ && port_open_ && session_.state() != State::kRefused) {
    dropped_ = true;
  }
  keymap_ = seat_ ? seat_->Current() : nullptr;
  active_ = kde_ ? KdeActiveLayout(*bus_) : std::nullopt;
  // A single layout has no layout service to ask.
  if (kde_ && !active_ && keymap_ != nullptr && xkb_keymap_num_layouts(keymap_) == 1) active_ = 0;
}

int16_t PortalKeys::VkKeyScanEx(char32_t character) {
  switch (character) {
    case U'\r':
    case U'\n':
      return kVkReturn;
    case U'\t':
      return kVkTab;
    case U'\b':
      return kVkBack;
    case U'\x1b':
      return kVkEscape;
    default:
      return static_cast<int16_t>(kNoKey);
  }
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
  bool may = true;
  if (kde_) {
    may = active_ && KdeTypesAsItself(keymap_, *active_, keysym);
  } else if (keymap_ != nullptr) {
    may = OnAnyLayout(keymap_, keysym);
  }
  if (may) return true;
  if (left_out_.empty() && port_open_) {
    std::string shown;
    if (character != 0) AppendUtf8(shown, character);
    left_out_ = character == 0 ? std::string("Клавиши не набраны: раскладка неизвестна")
                               : "Символ «" + shown + "» не набран: его нет в раскладке";
    Retell();
  }
  return false;
}

void PortalKeys::Send(uint32_t keysym, bool pressed) {
  if (!port_open_) return;
  if (ready_) {
    session_.Keysym(keysym, pressed);
  } else if (session_.state() != State::kRefused && holding_text_) {
    held_.emplace_back(keysym, pressed);
  }
}

char32_t PortalKeys::ByteToCharacter(uint8_t byte) {
  return Windows1252Character(byte);
}

}  // namespace keyboard::portal
