// The key services chosen on a desktop where no way in answers: the program
// starts anyway, types nothing and says why.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "keyboard/desktop/desktop_keys.h"

namespace {

constexpr char kNoWayIn[] = "Ввод невозможен: Wayland без виртуальной клавиатуры, X11 нет";

TEST(DesktopChoiceTest, AWaylandDesktopWithNoWayInAndNoXGivesANoticeAndTypesNothing) {
  setenv("WAYLAND_DISPLAY", "comwedge-no-such-compositor", 1);
  unsetenv("DISPLAY");
  // Nor a session bus, with its portal.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/comwedge-bus", 1);
  const std::unique_ptr<keyboard::KeyService> keys = keyboard::desktop::CreateDesktopKeyService();
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->Notice(), kNoWayIn);
  EXPECT_EQ(keys->VkKeyScanEx(U'a'), -1);
  EXPECT_EQ(keys->ByteToCharacter(0x80), U'€');
}

}  // namespace
