// Changes the keyboard state of an X server the way a user would: another
// layout list, another active group, Caps Lock. Each call uses a connection
// of its own and returns once the server has carried it out. All throw
// std::runtime_error on failure.
#pragma once

#include <string>

namespace test_support {

// Runs `setxkbmap -display <display> -layout <layouts>`, e.g. "us,ru"
// (needs the x11-xkb-utils package). The first layout becomes active.
// A variant list such as ",dvorak" goes with it when not empty.
void SetXkbLayouts(const std::string& display_name, const std::string& layouts,
                   const std::string& variants = "");

// Locks group `group` (0 for the first layout of the list).
void LockXkbGroup(const std::string& display_name, unsigned group);

// Locks or unlocks Caps Lock.
void SetCapsLock(const std::string& display_name, bool on);
bool CapsLockOn(const std::string& display_name);

// The locked group (0 for the first layout of the list).
unsigned LockedXkbGroup(const std::string& display_name);

}  // namespace test_support
