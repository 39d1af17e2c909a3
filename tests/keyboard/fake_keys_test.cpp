// The recording fake itself: other suites trust its default layout and its
// read-back of typed text, so both are checked against Windows' own answers.
#include "keyboard/fake/fake_keys.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "keyboard/keyboard.h"

namespace {

using keyboard::fake::Keys;

class FakeKeysTest : public testing::Test {
 protected:
  // Keys() gives the same recorder on each call, so a mapping or key event left by one test would
  // carry into the next without this.
  void SetUp() override { Keys().Clear(); }
};

// The low byte of a mapping is the virtual key and the high byte the shift state, 1 for Shift and
// 2 for Ctrl: 'A' is 0x0141, Shift with key 0x41. 0xFFFF is -1, no key, seen through the unsigned
// cast.
TEST_F(FakeKeysTest, DefaultLayoutAnswersAsWindowsUsEnglish) {
  // What VkKeyScanExW returns on Windows with the US keyboard layout.
  const struct {
    char32_t character;
    uint16_t mapping;
  } cases[] = {
      {'a', 0x0041},   {'A', 0x0141},  {'z', 0x005A},  {'0', 0x0030},  {')', 0x0130},
      {'!', 0x0131},   {'@', 0x0132},  {' ', 0x0020},  {';', 0x00BA},  {':', 0x01BA},
      {'=', 0x00BB},   {'+', 0x01BB},  {',', 0x00BC},  {'<', 0x01BC},  {'-', 0x00BD},
      {'_', 0x01BD},   {'.', 0x00BE},  {'>', 0x01BE},  {'/', 0x00BF},  {'?', 0x01BF},
      {'`', 0x00C0},   {'~', 0x01C0},  {'[', 0x00DB},  {'{', 0x01DB},  {'\\', 0x00DC},
      {'|', 0x01DC},   {']', 0x00DD},  {'}', 0x01DD},  {'\'', 0x00DE}, {'"', 0x01DE},
      {'\r', 0x000D},  {'\n', 0x020D}, {'\t', 0x0009}, {'\b', 0x0008}, {'\x1b', 0x001B},
      {'\0', 0xFFFF},  {0x80, 0xFFFF}, {0xE9, 0xFFFF}, {0x7F, 0xFFFF}, {0x20AC, 0xFFFF},
      {0x416, 0xFFFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<uint16_t>(Keys().VkKeyScanEx(c.character)), c.mapping)
        << "U+" << std::hex << unsigned(c.character);
  }
  EXPECT_EQ(Keys().AltGrKeys(), std::vector<uint8_t>{keyboard::kVkRMenu});
}

TEST_F(FakeKeysTest, TypedTextReadsBackEveryByteTheLayoutTypes) {
  // Line feed is left out because it reads back as a return, which would break the equality below.
  std::string text = "\r\t\b\x1b";
  for (char byte = ' '; byte <= '~'; ++byte) text += byte;
  Keys().SetCapsLock(true);  // its taps are not text

  SendKeys(text);

  EXPECT_EQ(Keys().TypedText(), text);
}

TEST_F(FakeKeysTest, ReceivedBytesMeanWindows1252) {
  // 0x80 to 0x9F is where Windows-1252 departs from Latin-1. Its unassigned bytes, such as 0x81,
  // give 0, the same answer as byte 0x00.
  const struct {
    uint8_t byte;
    char32_t character;
  } cases[] = {{0x00, 0}, {0x41, 'A'},   {0x7F, 0x7F}, {0x80, 0x20AC}, {0x81, 0},   {0x8A, 0x160},
               {0x9D, 0}, {0x9F, 0x178}, {0xA0, 0xA0}, {0xE9, 0xE9},   {0xFF, 0xFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(Keys().ByteToCharacter(c.byte), c.character) << "byte " << int(c.byte);
  }
}

TEST_F(FakeKeysTest, TypedTextReadsBackAltGrAndCharactersTypedAsThemselves) {
  // A German-like layout: @ on AltGr+Q, | on Shift+AltGr+<, no Cyrillic.
  Keys().SetMapping('@', 0x0651);
  // State 7 is Shift, Ctrl and Alt together, 1 + 2 + 4; the @ above uses 6, AltGr without Shift.
  Keys().SetMapping('|', 0x07E2);
  const std::string text = "a@|\u0416\u20AC";

  SendText(text);
  EXPECT_EQ(Keys().TypedText(), text);

  // Clear also drops the mapping of @, so it is set again. This time AltGr is Ctrl plus Alt, which
  // must still read as text although either one alone makes a shortcut.
  Keys().Clear();
  Keys().SetMapping('@', 0x0651);
  Keys().SetAltGrKeys({keyboard::kVkControl, keyboard::kVkMenu});
  SendText("@");
  EXPECT_EQ(Keys().TypedText(), "@");
}

TEST_F(FakeKeysTest, TypedTextRejectsShortcuts) {
  for (const uint8_t modifier : {keyboard::kVkControl, keyboard::kVkMenu}) {
    // Without this the events of the Ctrl round would remain and make the Alt round throw by
    // themselves.
    Keys().Clear();
    PressKey(modifier);
    TapKey('A', 0);
    ReleaseKey(modifier);
    EXPECT_THROW(Keys().TypedText(), std::logic_error) << int(modifier);
  }
}

// The layout maps \n to 0x020D, Return with Ctrl. With Ctrl left out it is the same key as \r,
// hence two returns.
TEST_F(FakeKeysTest, LineFeedReadsBackAsReturnBecauseCtrlIsNeverPressed) {
  SendKeys("1\r\n2");
  EXPECT_EQ(Keys().TypedText(), "1\r\r2");
}

TEST_F(FakeKeysTest, CapsLockFlipsOnPressOnly) {
  const uint8_t caps = keyboard::kVkCapital;
  PressKey(caps);
  // Bit 0 is the toggle: 1 after the press, still 1 after the release, 0 after the second tap.
  EXPECT_EQ(Keys().GetKeyState(caps) & 1, 1);
  ReleaseKey(caps);
  EXPECT_EQ(Keys().GetKeyState(caps) & 1, 1);
  TapKey(caps, 0);
  EXPECT_EQ(Keys().GetKeyState(caps) & 1, 0);
  EXPECT_EQ(Keys().GetKeyState(keyboard::kVkShift), 0);
}

TEST_F(FakeKeysTest, TypedTextRejectsAKeyWithoutCharacter) {
  TapKey(0x70, 0);  // F1
  EXPECT_THROW(Keys().TypedText(), std::logic_error);
}

TEST_F(FakeKeysTest, ClearRestoresTheStart) {
  // These values all differ from the defaults, so the checks below fail if Clear leaves one in
  // place.
  Keys().SetMapping('a', 0x0042);
  Keys().SetAltGrKeys({});
  Keys().SetByteCharacter(0x80, 0x402);
  Keys().SetCapsLock(true);
  SendKeys("a");

  Keys().Clear();

  EXPECT_TRUE(Keys().Events().empty());
  EXPECT_EQ(Keys().Lookups(), "");
  EXPECT_FALSE(Keys().CapsLock());
  EXPECT_EQ(Keys().VkKeyScanEx('a'), 0x0041);
  EXPECT_EQ(Keys().AltGrKeys(), std::vector<uint8_t>{keyboard::kVkRMenu});
  EXPECT_EQ(Keys().ByteToCharacter(0x80), U'\u20AC');
  EXPECT_EQ(Keys().TextsBegun(), 0);
}

}  // namespace
