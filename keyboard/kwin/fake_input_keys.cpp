#include "keyboard/kwin/fake_input_keys.h"

#include "keyboard/key_mapping.h"
#include "keyboard/kwin/kde_layout_switch.h"
#include "keyboard/left_out.h"
#include "keyboard/portal/kde_layouts.h"
#include "keyboard/wayland/seat_key_tables.h"

namespace keyboard::kwin {
namespace {

// Short: the status line has room for about seventy characters.
constexpr char kLost[] = "Нет связи с KWin: сканы не набираются";
constexpr char kNoLayout[] = "его нет в раскладках";
constexpr char kNotSwitched[] = "KWin не переключил раскладку";

// Keymap keycodes are evdev codes plus 8.
constexpr unsigned kEvdevOffset = 8;

glib::GObjectPtr<GDBusConnection> SessionBus() {
  GError* raw = nullptr;
  glib::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  const glib::GErrorPtr error(raw);
  // A bus that goes away takes the layout switches with it, not the program.
  if (bus) g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  return bus;
}

}  // namespace

bool KwinSession() {
  const glib::GObjectPtr<GDBusConnection> bus = SessionBus();
  return bus && portal::KwinOffered(*bus);
}

std::unique_ptr<FakeInputKeys> FakeInputKeys::Connect() {
  std::unique_ptr<FakeInputClient> client = FakeInputClient::Connect();
  if (!client) return nullptr;
  std::unique_ptr<portal::SeatKeymap> seat = portal::SeatKeymap::Connect();
  if (!seat) return nullptr;
  return std::unique_ptr<FakeInputKeys>(
      new FakeInputKeys(std::move(client), std::move(seat), SessionBus()));
}

FakeInputKeys::FakeInputKeys(std::unique_ptr<FakeInputClient> client,
                             std::unique_ptr<portal::SeatKeymap> seat,
                             glib::GObjectPtr<GDBusConnection> bus)
    : client_(std::move(client)), seat_(std::move(seat)), bus_(std::move(bus)) {}

FakeInputKeys::~FakeInputKeys() {
  ReleaseHeldKeys();
  if (typing_layout_ != user_layout_) RestoreUsersLayout();
  if (client_) client_->Sync();
}

void FakeInputKeys::SetNoticeListener(std::function<void()> listener) {
  listener_ = std::move(listener);
}

void FakeInputKeys::Tell(std::string notice) {
  if (notice == notice_) return;
  notice_ = std::move(notice);
  if (listener_) listener_();
}

void FakeInputKeys::PortClosed() {
  // What was left out has been told; a connection still missing stays so.
  if (client_) Tell({});
}

int16_t FakeInputKeys::GetKeyState(uint8_t virtual_key) {
  if (virtual_key != kVkCapital || !client_) return 0;
  return client_->CapsLockOn() ? 1 : 0;
}

void FakeInputKeys::BeginText() {
  if (client_ && client_->Lost()) client_.reset();
  if (!client_) {
    client_ = FakeInputClient::Connect();
    if (client_) Tell({});
  }
  if (!client_) Tell(kLost);
  // Caps Lock as the text starts, which GetKeyState tells; the round trip
  // also finds a connection KWin has ended.
  if (client_) {
    client_->FetchStates();
    if (!client_->Sync() && client_->Lost()) {
      client_.reset();
      Tell(kLost);
    }
  }
  // The keymap changes with the layout list; the tables are cheap to make
  // against a text's keys.
  tables_ = wayland::SeatKeyTables(seat_->Current());
  // With one layout KDE offers no layout service: that one is active.
  const std::optional<uint32_t> active =
      bus_ && tables_.size() > 1 ? portal::KdeActiveLayout(*bus_) : std::nullopt;
  user_layout_ = active && *active < tables_.size() ? *active : 0;
  typing_layout_ = wanted_layout_ = user_layout_;
  in_text_ = true;
}

int16_t FakeInputKeys::VkKeyScanEx(char32_t character) {
  mapped_ = character;
  if (typing_layout_ >= tables_.size()) return static_cast<int16_t>(kNoKey);
  // The layout the keys go under now, then the user's, then any other.
  const int16_t here = tables_[typing_layout_].Map(character);
  if (here != -1) {
    wanted_layout_ = typing_layout_;
    return here;
  }
  const int16_t users = tables_[user_layout_].Map(character);
  // Outside a text nothing would put the layout back: the user's only.
  if (users != -1 || !in_text_) {
    wanted_layout_ = user_layout_;
    return users;
  }
  for (unsigned layout = 0; layout < tables_.size(); ++layout) {
    const int16_t mapping = tables_[layout].Map(character);
    if (mapping != -1) {
      wanted_layout_ = layout;
      return mapping;
    }
  }
  wanted_layout_ = typing_layout_;
  return static_cast<int16_t>(kNoKey);
}

std::vector<uint8_t> FakeInputKeys::AltGrKeys() {
  if (wanted_layout_ >= tables_.size() || !tables_[wanted_layout_].Keycode(kVkRMenu)) return {};
  return {kVkRMenu};
}

void FakeInputKeys::KeybdEvent(uint8_t virtual_key, uint8_t /*scan_code*/, uint32_t flags,
                               uintptr_t /*extra_info*/) {
  if (!client_) {
    Tell(kLost);
    return;
  }
  const bool press = (flags & kKeyEventKeyUp) == 0;
  if (press && !SwitchTo(wanted_layout_)) {
    // Under the layout KWin kept, the key would type another character.
    Tell(LeftOutNotice(mapped_, kNotSwitched));
    return;
  }
  if (typing_layout_ >= tables_.size()) return;
  const std::optional<unsigned> keycode = tables_[typing_layout_].Keycode(virtual_key);
  if (!keycode) return;  // a key this layout does not have
  // A release goes whatever came between: no key stays down.
  if (!press && held_.count(*keycode) == 0) return;
  SendKey(*keycode, press);
}

void FakeInputKeys::SendKey(unsigned keycode, bool press) {
  if (!client_->Key(keycode - kEvdevOffset, press)) {
    client_.reset();
    held_.clear();  // KWin releases a device's keys when it goes
    Tell(kLost);
    return;
  }
  if (press) {
    held_.insert(keycode);
  } else {
    held_.erase(keycode);
  }
}

bool FakeInputKeys::SwitchTo(unsigned layout) {
  if (layout == typing_layout_) return true;
  if (!bus_ || !client_->Sync() || !SetKdeLayout(*bus_, layout)) return false;
  typing_layout_ = layout;
  return true;
}

void FakeInputKeys::RestoreUsersLayout() {
  // Whatever the switch's fate, the keys that follow are mapped for the
  // user's layout: KWin either is back on it or never left it for long.
  const unsigned from = typing_layout_;
  typing_layout_ = user_layout_;
  if (!client_ || !bus_ || from == user_layout_) return;
  client_->Sync();
  SetKdeLayout(*bus_, user_layout_);
}

void FakeInputKeys::ReleaseHeldKeys() {
  if (!client_) return;
  while (!held_.empty()) SendKey(*held_.begin(), false);
}

void FakeInputKeys::TypeCharacter(char32_t character) {
  // No key of any layout types it.
  Tell(LeftOutNotice(character, kNoLayout));
}

void FakeInputKeys::Flush() {
  ReleaseHeldKeys();
  RestoreUsersLayout();
  wanted_layout_ = user_layout_;
  in_text_ = false;
  // The keys go now; the next switch and the next text wait for KWin to
  // have handled them.
  if (client_ && !client_->Send()) {
    client_.reset();
    Tell(kLost);
  }
}

}  // namespace keyboard::kwin
