/*
 * Keeps one list of key events and directly typed characters, and answers layout questions from
 * tables a test can change. KeybdEvent and TypeCharacter fill the list; TypedText later replays it
 * against the mapping table as it stands at that moment, so a mapping changed after typing changes
 * the text read back. The public methods lock one non-recursive mutex, so code that already holds
 * it must not call another of them; MappingOf exists for such callers. Clear sets the starting
 * values for the constructor too.
 */
#include "keyboard/fake/fake_keys.h"

#include <charconv>
#include <optional>
#include <stdexcept>

#include "keyboard/fake/us_layout.h"
#include "keyboard/key_mapping.h"
#include "keyboard/key_service_owner.h"
#include "keyboard/utf8.h"
#include "keyboard/windows1252.h"

namespace keyboard::fake {

namespace {

// Uppercase hex with at least `width` digits: 0xA gives "0A", while 0x1F600 with width 4 keeps all
// five digits.
std::string Hex(unsigned value, int width = 2) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, 16);
  std::string text(digits, end.ptr);
  for (char& digit : text)
    digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
  // The size test comes first because the subtraction is unsigned and would wrap for a text longer
  // than `width`.
  if (text.size() < static_cast<size_t>(width)) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const KeyEvent& event) {
  if (event.character != 0) return out << "char U+" << Hex(event.character, 4);
  out << ((event.flags & kKeyEventKeyUp) != 0 ? "up " : "down ") << "0x" << Hex(event.virtual_key);
  if (event.scan_code != 0) out << " scan 0x" << Hex(event.scan_code);
  // The key-up bit is masked out, since "up" has already said it.
  if ((event.flags & ~kKeyEventKeyUp) != 0) out << " flags 0x" << Hex(event.flags);
  if (event.extra_info != 0) out << " extra 0x" << Hex(unsigned(event.extra_info));
  return out;
}

FakeKeys::FakeKeys() {
  Clear();
}

int16_t FakeKeys::GetKeyState(uint8_t virtual_key) {
  std::lock_guard lock(mutex_);
  // Only the Caps Lock toggle is reported: a key recorded as held, Shift included, still answers
  // 0.
  return virtual_key == kVkCapital && caps_lock_ ? 1 : 0;
}

void FakeKeys::BeginText() {
  std::lock_guard lock(mutex_);
  ++texts_begun_;
}

int16_t FakeKeys::VkKeyScanEx(char32_t character) {
  std::lock_guard lock(mutex_);
  AppendUtf8(lookups_, character);
  return static_cast<int16_t>(MappingOf(character));
}

std::vector<uint8_t> FakeKeys::AltGrKeys() {
  std::lock_guard lock(mutex_);
  ++altgr_questions_;
  return altgr_keys_;
}

void FakeKeys::KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                          uintptr_t extra_info) {
  std::lock_guard lock(mutex_);
  events_.push_back({virtual_key, scan_code, flags, extra_info});
  // Only the press flips the toggle, so a tap (press and release) changes it once.
  if (virtual_key == kVkCapital && (flags & kKeyEventKeyUp) == 0) caps_lock_ = !caps_lock_;
}

void FakeKeys::TypeCharacter(char32_t character) {
  std::lock_guard lock(mutex_);
  events_.push_back(Char(character));
}

bool FakeKeys::TypesDataSeparators() {
  std::lock_guard lock(mutex_);
  return types_data_separators_;
}

void FakeKeys::SetTypesDataSeparators(bool types) {
  std::lock_guard lock(mutex_);
  types_data_separators_ = types;
}

char32_t FakeKeys::ByteToCharacter(uint8_t byte) {
  std::lock_guard lock(mutex_);
  return byte_characters_[byte];
}

std::vector<KeyEvent> FakeKeys::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::string FakeKeys::Lookups() const {
  std::lock_guard lock(mutex_);
  return lookups_;
}

int FakeKeys::TextsBegun() const {
  std::lock_guard lock(mutex_);
  return texts_begun_;
}

int FakeKeys::AltGrQuestions() const {
  std::lock_guard lock(mutex_);
  return altgr_questions_;
}

// An entry set by a test wins over the US layout, even where it takes a key away from a character.
uint16_t FakeKeys::MappingOf(char32_t character) const {
  const auto it = mappings_.find(character);
  return it != mappings_.end() ? it->second : UsLayoutMapping(character);
}

std::string FakeKeys::TypedText() const {
  std::lock_guard lock(mutex_);
  // The characters of the table, changed ones included, for the reverse look-up.
  std::map<char32_t, uint16_t> table = mappings_;
  // try_emplace leaves the test's own entries alone and fills in the rest of ASCII from the US
  // layout.
  for (char32_t character = 0; character < 0x80; ++character) {
    table.try_emplace(character, UsLayoutMapping(character));
  }
  // The map is ordered by code point, so of two characters with the same mapping the lower one is
  // found.
  const auto character_of = [&](uint16_t wanted) -> std::optional<char32_t> {
    for (const auto& [character, mapping] : table) {
      if (mapping == wanted) return character;
    }
    return std::nullopt;
  };

  std::string text;
  // The replay starts with every modifier up and follows their presses and releases through the
  // list.
  bool shift = false, ctrl = false, alt = false, right_alt = false;
  for (const KeyEvent& event : events_) {
    if (event.character != 0) {
      AppendUtf8(text, event.character);
      continue;
    }
    const bool press = (event.flags & kKeyEventKeyUp) == 0;
    // `continue` inside the switch moves on to the next event, so a modifier or Caps Lock never
    // reaches the look-up below.
    switch (event.virtual_key) {
      case kVkShift:
        shift = press;
        continue;
      case kVkControl:
        ctrl = press;
        continue;
      case kVkMenu:
        alt = press;
        continue;
      case kVkRMenu:
        right_alt = press;
        continue;
      case kVkCapital:
        continue;
      default:
        break;
    }
    // A key types at its press, with the modifiers held at that point; its release adds nothing.
    if (!press) continue;
    // Either form of AltGr counts, so Ctrl with Alt is no shortcut, while Ctrl alone with a letter
    // throws below.
    const bool altgr = right_alt || (ctrl && alt);
    if (!altgr && (ctrl || alt)) {
      throw std::logic_error("key 0x" + Hex(event.virtual_key) + " pressed as a shortcut");
    }
    const uint8_t state = (shift ? kShiftBit : 0) | (altgr ? kAltGrBits : 0);
    // By default, key 0x31 gives '1', and '!' with Shift. Shift with 0x20 finds nothing here, as
    // space has no shifted entry, and the second look-up without Shift finds it.
    std::optional<char32_t> character = character_of(EncodeKeyMapping(event.virtual_key, state));
    // Keys that Shift does not change (space, Return, Tab...) type the same.
    if (!character && shift)
      character = character_of(EncodeKeyMapping(event.virtual_key, state & ~kShiftBit));
    if (!character) {
      throw std::logic_error("key 0x" + Hex(event.virtual_key) + " types nothing in the layout");
    }
    AppendUtf8(text, *character);
  }
  return text;
}

void FakeKeys::SetCapsLock(bool on) {
  std::lock_guard lock(mutex_);
  caps_lock_ = on;
}

bool FakeKeys::CapsLock() const {
  std::lock_guard lock(mutex_);
  return caps_lock_;
}

void FakeKeys::SetMapping(char32_t character, uint16_t mapping) {
  std::lock_guard lock(mutex_);
  mappings_[character] = mapping;
}

void FakeKeys::SetAltGrKeys(std::vector<uint8_t> keys) {
  std::lock_guard lock(mutex_);
  altgr_keys_ = std::move(keys);
}

void FakeKeys::SetByteCharacter(uint8_t byte, char32_t character) {
  std::lock_guard lock(mutex_);
  byte_characters_[byte] = character;
}

void FakeKeys::Flush() {
  std::lock_guard lock(mutex_);
  // The count is also the index of the next event: a flush after one key's press and release
  // records 2, and a second flush straight after it records 2 again.
  flush_points_.push_back(events_.size());
}

std::vector<size_t> FakeKeys::FlushPoints() const {
  std::lock_guard lock(mutex_);
  return flush_points_;
}

void FakeKeys::Clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
  flush_points_.clear();
  lookups_.clear();
  caps_lock_ = false;
  texts_begun_ = 0;
  altgr_questions_ = 0;
  // Emptying the table is enough to restore the US layout, because it holds only the differences.
  mappings_.clear();
  altgr_keys_ = {kVkRMenu};
  types_data_separators_ = true;
  notice_.clear();
  port_openings_ = 0;
  port_closings_ = 0;
  scans_begun_ = 0;
  // The counter is wider than a byte because it must reach 256 to end the loop.
  for (unsigned byte = 0; byte < byte_characters_.size(); ++byte) {
    byte_characters_[byte] = Windows1252Character(static_cast<uint8_t>(byte));
  }
}

std::string FakeKeys::Notice() {
  std::lock_guard lock(mutex_);
  return notice_;
}

void FakeKeys::SetNotice(std::string notice) {
  std::lock_guard lock(mutex_);
  notice_ = std::move(notice);
}

void FakeKeys::ChangeNotice(std::string notice) {
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    notice_ = std::move(notice);
    // The listener is copied under the lock and called after its release, so it can call Notice()
    // without a deadlock. It is called even when the text has not changed.
    listener = notice_listener_;
  }
  if (listener) listener();
}

void FakeKeys::SetNoticeListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  notice_listener_ = std::move(listener);
}

void FakeKeys::PortOpened() {
  std::lock_guard lock(mutex_);
  ++port_openings_;
}

void FakeKeys::PortClosed() {
  std::lock_guard lock(mutex_);
  ++port_closings_;
}

int FakeKeys::PortOpenings() const {
  std::lock_guard lock(mutex_);
  return port_openings_;
}

void FakeKeys::BeginScan() {
  std::lock_guard lock(mutex_);
  ++scans_begun_;
}

int FakeKeys::ScansBegun() const {
  std::lock_guard lock(mutex_);
  return scans_begun_;
}

int FakeKeys::PortClosings() const {
  std::lock_guard lock(mutex_);
  return port_closings_;
}

FakeKeys& Keys() {
  // Built on first use, so `keys_in_use` below can take it during static initialization; being
  // complete before that owner is, it is also destroyed after it.
  static FakeKeys keys;
  return keys;
}

}  // namespace keyboard::fake

namespace keyboard::fake {
namespace {

// Linking the fake puts it in use for the whole test program.
const KeyServiceOwner keys_in_use(Keys());

}  // namespace
}  // namespace keyboard::fake
