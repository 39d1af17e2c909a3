// The portal key service on its own, typing through the program's typing
// routines into a GTK entry on a headless KWin, with the user's Caps Lock
// on. KDE's portal, as mutter, types a letter's keysym on its key with
// Shift for a capital, so Caps Lock turns the case of what arrives; the
// service reads Caps Lock from the seat's keyboard LEDs and the typing
// routines switch it off for the text. A headless seat has no LEDs: a
// folder laid out as /sys/class/leds stands in for them, lit as the
// user's keyboard would be.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "keyboard/key_service_owner.h"
#include "keyboard/keyboard.h"
#include "keyboard/portal/portal_keys.h"
#include "tests/wayland/client_kit.h"
#include "tests/wayland/kwin_compositor.h"
#include "tests/wayland/line_reader.h"
#include "tests/wayland/portal_user.h"
#include "tools/demo/child_process.h"

namespace wayland_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using keyboard::portal::PortalKeys;

constexpr char kEntryTitle[] = "caps-entry";
const std::string kOutput = COMWEDGE_WAYLAND_OUTPUT;

// The seat's keyboard LEDs, as the kernel shows them.
class Leds {
 public:
  Leds() : path_(fs::temp_directory_path() / ("comwedge-leds-" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_ / "input0::capslock");
    CapsLock(false);
  }
  ~Leds() { fs::remove_all(path_); }
  void CapsLock(bool lit) const {
    std::ofstream(path_ / "input0::capslock" / "brightness") << (lit ? 1 : 0) << "\n";
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void Serve(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  do {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < end);
}

TEST(PortalServiceOnKwin, CapsLockOnLeavesTheLettersAsTheyAre) {
  if (!KwinCompositor::Installed()) GTEST_SKIP() << "kwin_wayland or the KDE portal is missing";
  KwinCompositor kwin("us");
  UseEnvironment(kwin.ClientEnvironment());
  demo::ChildProcess entry({GTK_ENTRY_LINES, kEntryTitle}, kwin.ClientEnvironment(),
                           FreshLog(kOutput, "portal-caps-entry.log"));
  LineReader lines(kOutput + "/portal-caps-entry.log");
  ASSERT_TRUE(kwin.WaitForWindow(kEntryTitle, 20s));
  const Leds leds;
  const std::unique_ptr<PortalKeys> keys = PortalKeys::Connect(leds.Path());
  ASSERT_TRUE(keys) << "no remote-desktop portal";
  const keyboard::KeyServiceOwner owner(*keys);
  KeyServicePortOpened();
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (keys->Stage() != keyboard::portal::Consent::Stage::kReady &&
         std::chrono::steady_clock::now() < deadline) {
    Serve(20ms);
  }
  ASSERT_EQ(keys->Stage(), keyboard::portal::Consent::Stage::kReady);
  PortalUser user(kwin.BusAddress());
  kwin.Focus(kEntryTitle);
  std::this_thread::sleep_for(300ms);

  struct Case {
    bool caps_lock;  // as the user left it
    bool lit;        // as the LEDs show it
    const char* arrives;
  };
  const Case cases[] = {
      {false, false, "AbC xYz"},
      {true, true, "AbC xYz"},
      // A seat without LEDs (a remote or virtual keyboard only) tells
      // nothing: Caps Lock turns every letter's case.
      {true, false, "aBc XyZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Caps Lock ") + (c.caps_lock ? "on" : "off") + ", LED " +
                 (c.lit ? "lit" : "dark"));
    if (c.caps_lock) user.Tap(XKB_KEY_Caps_Lock);
    leds.CapsLock(c.lit);
    SendKeys("AbC xYz\r");
    EXPECT_EQ(lines.Next("typed:", 10s).value_or("(nothing)"), c.arrives);
    // The user's Caps Lock is as it was after the text.
    user.Type("q");
    user.Return();
    EXPECT_EQ(lines.Next("typed:", 10s).value_or("(nothing)"), c.caps_lock ? "Q" : "q");
    if (c.caps_lock) user.Tap(XKB_KEY_Caps_Lock);
  }
  KeyServicePortClosed();
}

}  // namespace
}  // namespace wayland_test
