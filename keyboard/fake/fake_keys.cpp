#include "keyboard/fake/fake_keys.h"

#include <charconv>
#include <stdexcept>

#include "keyboard/fake/us_layout.h"

namespace keyboard::fake {

namespace {

std::string Hex(unsigned value) {
  char digits[8] = {'0', '0'};
  const auto end =
      std::to_chars(digits + (value < 0x10 ? 1 : 0), digits + sizeof digits, value, 16);
  return "0x" + std::string(digits, end.ptr);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const KeyEvent& event) {
  out << ((event.flags & kKeyEventKeyUp) != 0 ? "up " : "down ") << Hex(event.virtual_key);
  if (event.scan_code != 0) out << " scan " << Hex(event.scan_code);
  if ((event.flags & ~kKeyEventKeyUp) != 0) out << " flags " << Hex(event.flags);
  if (event.extra_info != 0) out << " extra " << Hex(unsigned(event.extra_info));
  return out;
}

FakeKeys::FakeKeys() {
  Clear();
}

int16_t FakeKeys::GetKeyState(uint8_t virtual_key) {
  std::lock_guard lock(mutex_);
  return virtual_key == kVkCapital && caps_lock_ ? 1 : 0;
}

int16_t FakeKeys::VkKeyScanEx(char32_t character) {
  std::lock_guard lock(mutex_);
  if (character > 0xFF) return -1;
  lookups_ += static_cast<char>(character);
  return static_cast<int16_t>(mapping_[character]);
}

void FakeKeys::KeybdEvent(uint8_t virtual_key, uint8_t scan_code, uint32_t flags,
                          uintptr_t extra_info) {
  std::lock_guard lock(mutex_);
  events_.push_back({virtual_key, scan_code, flags, extra_info});
  if (virtual_key == kVkCapital && (flags & kKeyEventKeyUp) == 0) caps_lock_ = !caps_lock_;
}

std::vector<KeyEvent> FakeKeys::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::string FakeKeys::Lookups() const {
  std::lock_guard lock(mutex_);
  return lookups_;
}

std::string FakeKeys::TypedText() const {
  std::lock_guard lock(mutex_);
  std::string text;
  bool shift_down = false;
  for (const KeyEvent& event : events_) {
    const bool press = (event.flags & kKeyEventKeyUp) == 0;
    if (event.virtual_key == kVkShift) {
      shift_down = press;
    } else if (press && event.virtual_key != kVkCapital) {
      const std::optional<char> byte = UsLayoutByte(event.virtual_key, shift_down);
      if (!byte) {
        throw std::logic_error("key " + Hex(event.virtual_key) + " types nothing in the US layout");
      }
      text += *byte;
    }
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

void FakeKeys::SetMapping(char byte, uint16_t mapping) {
  std::lock_guard lock(mutex_);
  mapping_[static_cast<uint8_t>(byte)] = mapping;
}

void FakeKeys::Flush() {
  std::lock_guard lock(mutex_);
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
  for (unsigned byte = 0; byte < mapping_.size(); ++byte) {
    mapping_[byte] = UsLayoutMapping(static_cast<uint8_t>(byte));
  }
}

FakeKeys& Keys() {
  static FakeKeys keys;
  return keys;
}

}  // namespace keyboard::fake

namespace keyboard {
KeyService& PlatformKeyService() {
  return fake::Keys();
}
}  // namespace keyboard
