// The X11 key services for real: text typed with SendKeys and SendText into
// a window of a private Xvfb must arrive there character for character,
// whatever the layout.
#include "keyboard/x11/x11_keys.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "keyboard/key_service_owner.h"
#include "keyboard/keyboard.h"
#include "keyboard/x11/focus_ping.h"
#include "lcl/sysutils.h"
#include "tests/keyboard/layout_payloads.h"
#include "tests/keyboard/other_client.h"
#include "tests/keyboard/pinged_window.h"
#include "tests/keyboard/x11_key_services.h"
#include "tests/support/key_recorder.h"
#include "tests/support/x_connection.h"
#include "tests/support/xkb_control.h"
#include "tests/support/xvfb_server.h"

namespace {

x11_test::KeyServices* const keys_in_use = x11_test::AddDisplayAndKeyServices();

std::string Display() {
  return getenv("DISPLAY");
}

// Typed after each text: when it arrives, everything before it has.
constexpr char kEnd[] = "\x1b";

class X11KeysTest : public testing::Test {
 protected:
  void SetUp() override {
    test_support::SetXkbLayouts(Display(), "us");
    test_support::SetCapsLock(Display(), false);
    recorder_.emplace(Display());
  }

  // Types the edit-field text, then the received bytes and the end mark, and
  // returns what the window got (UTF-8) before the end mark.
  std::string Typed(const std::string& bytes, const std::string& edit_text = "") {
    recorder_->Clear();
    if (!edit_text.empty()) SendText(edit_text);
    SendKeys(bytes + kEnd);
    std::string received = recorder_->WaitForTextEnding(kEnd);
    if (!received.ends_with(kEnd)) {
      ADD_FAILURE() << "the end mark never arrived";
      return received;
    }
    received.resize(received.size() - 1);
    return received;
  }

  std::optional<test_support::KeyRecorder> recorder_;
};

struct TypingCase {
  const char* name;
  const char* layouts;
  unsigned group;
  bool caps_lock;
  std::string text;      // received bytes (Windows-1252)
  std::string expected;  // UTF-8
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TypingCase& c, std::ostream* out) {
  *out << c.name;
}

class X11TypingTest : public X11KeysTest, public testing::WithParamInterface<TypingCase> {};

TEST_P(X11TypingTest, TextArrivesAsTyped) {
  const TypingCase& c = GetParam();
  test_support::SetXkbLayouts(Display(), c.layouts);
  if (c.group != 0) test_support::LockXkbGroup(Display(), c.group);
  test_support::SetCapsLock(Display(), c.caps_lock);

  EXPECT_EQ(Typed(c.text), c.expected);
  EXPECT_EQ(test_support::CapsLockOn(Display()), c.caps_lock) << "Caps Lock left as found";
  EXPECT_EQ(test_support::LockedXkbGroup(Display()), c.group) << "the user's group left as found";
}

const std::string kAscii = "the quick brown fox jumps over the lazy dog";
const std::string kCapitals = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG";
const std::string kDigits = "0123456789";
const std::string kPunctuation = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
const std::string kGermanLatin1 = "\xE4\xF6\xFC\xDF\xC4\xD6\xDC\xA7\xB0";  // äöüßÄÖÜ§°
const std::string kFrenchLatin1 = "\xE9\xE8\xE7\xE0\xF9\xB2\xA3\xB5";      // éèçàù²£µ

INSTANTIATE_TEST_SUITE_P(
    Texts, X11TypingTest,
    testing::Values(
        TypingCase{"Lowercase", "us", 0, false, kAscii, kAscii},
        TypingCase{"Uppercase", "us", 0, false, kCapitals, kCapitals},
        TypingCase{"Digits", "us", 0, false, kDigits, kDigits},
        TypingCase{"Punctuation", "us", 0, false, kPunctuation, kPunctuation},
        TypingCase{"ControlKeys", "us", 0, false, "a\rb\tc\bd", "a\rb\tc\bd"},
        TypingCase{"OtherControlBytesTypeNothing", "us", 0, false,
                   std::string("a\x01\x02\0b\x7f\x16", 7), "ab"},
        TypingCase{"LineFeedIsReturn", "us", 0, false, "1\r\n2", "1\r\r2"},
        TypingCase{"GermanLatin1", "de", 0, false, kGermanLatin1, "äöüßÄÖÜ§°"},
        TypingCase{"FrenchLatin1", "fr", 0, false, kFrenchLatin1, "éèçàù²£µ"},
        TypingCase{"CapsLockOnMixed", "us", 0, true, "Hello World 42!", "Hello World 42!"},
        TypingCase{"CapsLockOnLatin1", "de", 0, true, "\xE4\xC4x", "äÄx"},
        TypingCase{"CapsLockOnCharactersWithoutKeys", "us", 0, true, "\xE9\xC9\x8A", "éÉŠ"},
        TypingCase{"MissingCharacterTypedAsItself", "us", 0, false, "caf\xE9 ok", "café ok"},
        TypingCase{"AltGrCharacters", "de", 0, false, "a@b\x80", "a@b€"},
        TypingCase{"DeadKeyCharacters", "de", 0, false, "^`\xB4x", "^`´x"},
        TypingCase{"SecondGroupTypesLatin", "us,ru", 1, false, "a1b2 c3.", "a1b2 c3."},
        // Through the keymap's other group, and back to the user's.
        TypingCase{"LatinOnRussian", "ru,us", 0, false, keyboard_test::kLatinUrl,
                   keyboard_test::kLatinUrl},
        TypingCase{"LatinOnRussianCapsLockOn", "ru,us", 0, true, "Hello, World: 42!",
                   "Hello, World: 42!"},
        TypingCase{"LatinWithControlKeysOnRussian", "ru,us", 0, false, "ab\tc\rd\be",
                   "ab\tc\rd\be"},
        TypingCase{"LatinOnRussianAsSecondGroup", "us,ru", 1, true, keyboard_test::kGs1,
                   keyboard_test::kGs1},
        TypingCase{"DeadKeyCharactersThroughSecondGroup", "de,us", 0, false, "^`\xB4x", "^`´x"},
        TypingCase{"GermanLettersOnRussianWithGerman", "ru,de", 0, false, "\xE4\xDF@\x80", "äß@€"}),
    [](const testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

using keyboard_test::kLayouts;
using keyboard_test::Layout;
using keyboard_test::Payload;

class X11PayloadTest : public X11KeysTest, public testing::WithParamInterface<Layout> {};

TEST_P(X11PayloadTest, EveryPayloadArrivesExactly) {
  test_support::SetXkbLayouts(Display(), GetParam().layouts, GetParam().variants);
  for (const Payload& payload : keyboard_test::X11Payloads()) {
    EXPECT_EQ(Typed(payload.bytes, payload.prefix), payload.expected) << payload.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, X11PayloadTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) {
                           return info.param.name;
                         });

TEST_F(X11KeysTest, MoreCharactersWithoutKeysThanSpareLevels) {
  // The whole Cyrillic alphabet, both cases, and 60 Greek and Armenian
  // letters, twice, on a US layout: the levels of the spare keycodes are
  // fewer, so they are rebound as typing goes.
  std::string alphabet = keyboard_test::kSixtyWithoutKeys;
  for (const char* letter :
       {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к", "л", "м", "н", "о", "п", "р",
        "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я", "Ё", "Я"}) {
    alphabet += letter;
  }
  recorder_->Clear();
  SendText(alphabet + alphabet);
  SendKeys(kEnd);
  EXPECT_EQ(recorder_->WaitForTextEnding(kEnd, std::chrono::seconds(20)),
            alphabet + alphabet + kEnd);
}

// The user switches the layout while a text goes through another group of
// the keymap: another client locks a group while a spare key's binding waits
// for the focused window (the recorder, inside a window that takes pings).
struct UserSwitchCase {
  const char* name;
  const char* layouts;
  unsigned users_group;  // the group the user switches to
  const char* unbound;   // a character no key types: a binding, a ping
};

void PrintTo(const UserSwitchCase& c, std::ostream* out) {
  *out << c.name;
}

class X11UserSwitchTest : public X11KeysTest, public testing::WithParamInterface<UserSwitchCase> {};

TEST_P(X11UserSwitchTest, TheRestArrivesRightAndTheUsersGroupStays) {
  const UserSwitchCase& c = GetParam();
  test_support::SetXkbLayouts(Display(), c.layouts);
  std::atomic<bool> switched = false;
  const keyboard_test::PingedWindow frame(Display(), keyboard_test::FocusWindow(Display()), [&] {
    if (!switched.exchange(true)) test_support::LockXkbGroup(Display(), c.users_group);
  });
  recorder_->TakeFocus();

  // Latin letters come from the keymap's us group; y and z swap places on
  // the German one.
  const std::string text = keyboard_test::kLatinUrl + c.unbound + keyboard_test::kLatinUrl;
  recorder_->Clear();
  SendText(text);
  SendKeys(kEnd);
  EXPECT_EQ(recorder_->WaitForTextEnding(kEnd, std::chrono::seconds(20)), text + kEnd);
  EXPECT_TRUE(switched) << "no ping came while the text was typed";
  EXPECT_EQ(test_support::LockedXkbGroup(Display()), c.users_group) << "the user's switch is kept";
}

INSTANTIATE_TEST_SUITE_P(Switches, X11UserSwitchTest,
                         testing::Values(UserSwitchCase{"BackToRussian", "ru,us", 0, "\u2603"},
                                         UserSwitchCase{"ToGerman", "ru,us,de", 2, "\u2604"}),
                         [](const testing::TestParamInfo<UserSwitchCase>& info) {
                           return info.param.name;
                         });

TEST(FocusPingTest, LivesThroughATargetDestroyedBeforeThePing) {
  // The focus in a child of a window that takes pings: its first ping is
  // answered, and the target is kept for that focus.
  const keyboard_test::PingedWindow frame(Display(), 0, {});
  const test_support::XConnection other = test_support::ConnectToDisplay(Display());
  const unsigned long child = keyboard_test::FocusedChild(other.get(), frame.Window());
  keyboard::x11::FocusPing ping;
  ping.Wait(std::chrono::seconds(5));
  ASSERT_EQ(frame.Answered(), 1u);

  // The child moves out with the focus, and its old parent is destroyed: the
  // kept target is gone when the next ping is sent. Xlib's default handler
  // of the X error would end this process.
  keyboard_test::MoveToRootWithFocus(other.get(), child);
  keyboard_test::DestroyWindow(other.get(), frame.Window());
  ping.Wait(std::chrono::seconds(5));
  EXPECT_EQ(frame.Answered(), 1u);
}

TEST_F(X11KeysTest, LeavesAnotherProgramsBindingOfAnEmptyKeycodeAlone) {
  SendKeys("");  // the pool is read from the keymap as it is now
  // Another program binds the highest empty keycode (where this service
  // looks first) to F13, as xdotool does with its scratch keycode.
  constexpr unsigned long kF13 = 0xFFCA;
  const unsigned taken = keyboard_test::BindHighestEmptyKeycode(Display(), kF13);
  ASSERT_NE(taken, 0u);

  EXPECT_EQ(Typed("", "\uA66E\uA66D"), "\uA66E\uA66D");  // ꙮꙭ: bound elsewhere
  EXPECT_EQ(keyboard_test::FirstKeysym(Display(), taken), kF13)
      << "the other program's key is untouched";
  keyboard_test::Unbind(Display(), taken);
}

TEST_F(X11KeysTest, FollowsLayoutChanges) {
  // y and z swap places between the US and the German layout; a table
  // that was not rebuilt would type the other letter.
  struct Step {
    const char* layouts;
    unsigned group;
  };
  const Step steps[] = {{"us", 0}, {"de", 0}, {"us", 0}, {"us,de", 1}, {"us,de", 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.layouts << " group " << step.group);
    test_support::SetXkbLayouts(Display(), step.layouts);
    test_support::LockXkbGroup(Display(), step.group);
    EXPECT_EQ(Typed("yz"), "yz");
  }
}

TEST_F(X11KeysTest, MapsLikeVkKeyScanA) {
  test_support::SetXkbLayouts(Display(), "de");
  keyboard::KeyService& keys = keys_in_use->Service();
  SendKeys("");  // sees the new layout
  const struct {
    char32_t character;
    uint16_t mapping;
  } cases[] = {{'a', 0x0041},  {'A', 0x0141},  {'5', 0x0035},  {'\r', 0x000D},
               {'\n', 0x020D}, {'\t', 0x0009}, {'\b', 0x0008}, {'\x1b', 0x001B}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<uint16_t>(keys.VkKeyScanEx(c.character)), c.mapping)
        << unsigned(c.character);
  }
  EXPECT_EQ(static_cast<uint16_t>(keys.VkKeyScanEx('@')) >> 8, 6) << "AltGr reads as Ctrl+Alt";
  EXPECT_EQ(keys.VkKeyScanEx(U'\u00E9'), -1) << "no é on a German keyboard";
  EXPECT_EQ(keys.VkKeyScanEx('^'), -1) << "^ is a dead key there";
  EXPECT_EQ(keys.AltGrKeys(), std::vector<uint8_t>{keyboard::kVkRMenu});
  EXPECT_EQ(keys.ByteToCharacter(0x80), U'\u20AC');
}

TEST(X11KeysStartTest, SaysWhyItCannotType) {
  const std::string display = Display();
  test_support::XvfbServer without_xtest({"-extension", "XTEST"});
  struct Case {
    const char* display;  // nullptr: DISPLAY unset
    const char* message;
  };
  const Case cases[] = {
      {nullptr,
       "Невозможно вводить текст: нет дисплея X (DISPLAY не задан или сервер не принимает)"},
      {":999",
       "Невозможно вводить текст: нет дисплея X (DISPLAY не задан или сервер не принимает)"},
      {without_xtest.DisplayName().c_str(),
       "Невозможно вводить текст: у X-сервера нет расширения XTEST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "unset");
    if (c.display) {
      setenv("DISPLAY", c.display, 1);
    } else {
      unsetenv("DISPLAY");
    }
    try {
      keyboard::x11::X11Keys keys;
      ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
