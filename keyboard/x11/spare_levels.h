// The levels of a spare keycode: one empty keycode carries up to four
// characters, on the levels that Shift and the keymap's level-three key
// select (the key type FOUR_LEVEL), or two (TWO_LEVEL) when the keymap has
// no level-three key. The key gets one group, which reads the same under
// every group the keymap has, so the group locks of typing leave it alone.
//
// The type is set explicitly, through the X keyboard extension: the core
// protocol's rules would read a lone letter as a lower and upper case pair.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "keyboard/x11/x_display.h"

struct _XkbDesc;

namespace keyboard::x11 {

class SpareLevels {
 public:
  static constexpr unsigned kMaxLevels = 4;
  using Keysyms = std::array<unsigned long, kMaxLevels>;  // by level; 0: none

  // Reads the key types and the modifier keys of the keymap in effect.
  explicit SpareLevels(_XDisplay* display);
  ~SpareLevels();
  SpareLevels(const SpareLevels&) = delete;
  SpareLevels& operator=(const SpareLevels&) = delete;

  unsigned Levels() const { return levels_; }
  // The keycodes to hold while the key is pressed for `level`.
  std::vector<unsigned> ModifierKeys(unsigned level) const;
  // Queues the binding of `keycode` to `keysyms` (the first Levels() count).
  void Bind(unsigned keycode, const Keysyms& keysyms);
  // Queues the removal of every keysym of `keycode`.
  void Clear(unsigned keycode);

 private:
  struct Freer {
    void operator()(_XkbDesc* keyboard) const;
  };

  _XDisplay* display_;
  std::unique_ptr<_XkbDesc, Freer> keyboard_;
  unsigned levels_ = 2;
  int type_ = 0;  // TWO_LEVEL, one of the types every keymap has, or FOUR_LEVEL
  unsigned shift_keycode_ = 0;
  unsigned level_three_keycode_ = 0;
};

}  // namespace keyboard::x11
