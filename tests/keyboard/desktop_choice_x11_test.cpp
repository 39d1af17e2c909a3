// The key services chosen on a Wayland desktop that offers no virtual
// keyboard but runs X11 programs (XWayland, here the test's Xvfb): XTest
// types into the X11 windows, and the notice says that only those get keys.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "keyboard/desktop/desktop_keys.h"

namespace {

TEST(DesktopChoiceX11Test, AWaylandDesktopWithoutAVirtualKeyboardTypesIntoX11WindowsAndSaysSo) {
  setenv("WAYLAND_DISPLAY", "comwedge-no-such-compositor", 1);
  const std::unique_ptr<keyboard::KeyService> keys = keyboard::desktop::CreateDesktopKeyService();
  unsetenv("WAYLAND_DISPLAY");
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->Notice(), "Ввод только в окна X11: Wayland без виртуальной клавиатуры");
  keys->BeginText();
  EXPECT_NE(keys->VkKeyScanEx(U'a'), -1) << "the X server's layout types it";
}

// In an X11 session (no Wayland display) XTest is all, with nothing to say.
TEST(DesktopChoiceX11Test, AnX11SessionTypesWithXTestAndHasNoNotice) {
  unsetenv("WAYLAND_DISPLAY");
  const std::unique_ptr<keyboard::KeyService> keys = keyboard::desktop::CreateDesktopKeyService();
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->Notice(), "");
  keys->BeginText();
  EXPECT_NE(keys->VkKeyScanEx(U'a'), -1);
}

}  // namespace
