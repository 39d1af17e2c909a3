// The typing routines against the recording fake: which key events, in which
// order, a text and its key mappings produce.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "keyboard/fake/fake_keys.h"
#include "keyboard/keyboard.h"

namespace {

using keyboard::fake::Down;
using keyboard::fake::KeyEvent;
using keyboard::fake::Keys;
using keyboard::fake::Up;
using Events = std::vector<KeyEvent>;

constexpr uint8_t kShift = keyboard::kVkShift;
constexpr uint8_t kCaps = keyboard::kVkCapital;

Events Tap(uint8_t key) {
  return {Down(key), Up(key)};
}
Events ShiftedTap(uint8_t key) {
  return {Down(kShift), Down(key), Up(key), Up(kShift)};
}
Events Join(std::initializer_list<Events> parts) {
  Events all;
  for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct SendKeysCase {
  const char* name;
  std::string text;
  bool caps_lock = false;
  std::vector<std::pair<char, uint16_t>> mappings = {};

  // Names the case in test listings instead of dumping its bytes.
  void PrintTo(const SendKeysCase& c, std::ostream* out) { *out << c.name; }
  // changes to the US layout
  Events expected = {};
};

class SendKeysTest : public testing::TestWithParam<SendKeysCase> {
 protected:
  void SetUp() override { Keys().Clear(); }
};

TEST_P(SendKeysTest, TypesTheExpectedEvents) {
  const SendKeysCase& c = GetParam();
  Keys().SetCapsLock(c.caps_lock);
  for (const auto& [byte, mapping] : c.mappings) Keys().SetMapping(byte, mapping);

  SendKeys(c.text);

  EXPECT_EQ(Keys().Events(), c.expected);
  EXPECT_EQ(Keys().Lookups(), c.text) << "every byte is mapped once, in order";
  EXPECT_EQ(Keys().CapsLock(), c.caps_lock) << "Caps Lock is left as it was found";
  EXPECT_EQ(Keys().FlushPoints(), std::vector<size_t>{c.expected.size()})
      << "handed on once, after the last event";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SendKeysTest,
    testing::Values(
        SendKeysCase{.name = "EmptyText", .text = "", .expected = {}},
        SendKeysCase{.name = "EmptyTextCapsLockOn",
                     .text = "",
                     .caps_lock = true,
                     .expected = Join({Tap(kCaps), Tap(kCaps)})},
        SendKeysCase{
            .name = "PlainAndShifted", .text = "aB", .expected = Join({Tap('A'), ShiftedTap('B')})},
        SendKeysCase{.name = "UnmappedByteSkipped",
                     .text = "a\x80z",  // no US key types 0x80
                     .expected = Join({Tap('A'), Tap('Z')})},
        SendKeysCase{.name = "UnmappedShiftHalfSkipped",
                     .text = "axz",
                     .mappings = {{'x', 0xFF58}},
                     .expected = Join({Tap('A'), Tap('Z')})},
        SendKeysCase{.name = "UnmappedKeyHalfSkipped",
                     .text = "axz",
                     .mappings = {{'x', 0x01FF}},
                     .expected = Join({Tap('A'), Tap('Z')})},
        SendKeysCase{.name = "ShiftAroundEachOfThreeShifted",
                     .text = "A!?",
                     .expected = Join({ShiftedTap('A'), ShiftedTap('1'), ShiftedTap(0xBF)})},
        SendKeysCase{.name = "CtrlOnlyTypesBareKey",
                     .text = "\x01",
                     .mappings = {{'\x01', 0x0241}},
                     .expected = Tap('A')},
        SendKeysCase{.name = "AltGrOnlyTypesBareKey",
                     .text = "@",
                     .mappings = {{'@', 0x0651}},
                     .expected = Tap('Q')},
        SendKeysCase{.name = "ShiftAltGrKeepsOnlyShift",
                     .text = "|",
                     .mappings = {{'|', 0x07E2}},
                     .expected = ShiftedTap(0xE2)},
        SendKeysCase{.name = "CarriageReturnAndLineFeed",  // LF is Ctrl+Return
                     .text = "\r\n",
                     .expected = Join({Tap(0x0D), Tap(0x0D)})},
        SendKeysCase{.name = "ZeroByteDoesNotEndText",
                     .text = std::string("a\0b", 3),
                     .mappings = {{'\0', 0x0032}},
                     .expected = Join({Tap('A'), Tap('2'), Tap('B')})},
        SendKeysCase{.name = "TwoByteUtf8IsTwoMappings",
                     .text = "\xC3\xA9",  // é
                     .mappings = {{'\xC3', 0x0043}, {'\xA9', 0x0145}},
                     .expected = Join({Tap('C'), ShiftedTap('E')})},
        SendKeysCase{.name = "CapsLockOnWithShifted",
                     .text = "aB",
                     .caps_lock = true,
                     .expected = Join({Tap(kCaps), Tap('A'), ShiftedTap('B'), Tap(kCaps)})}),
    [](const testing::TestParamInfo<SendKeysCase>& info) { return info.param.name; });

TEST(KeyRoutinesTest, PressReleaseAndTapAreSingleEvents) {
  struct Case {
    const char* name;
    void (*call)();
    Events expected;
  };
  const Case cases[] = {
      {"PressKey", [] { PressKey(0x10); }, {{0x10, 0, 0, 0}}},
      {"ReleaseKey", [] { ReleaseKey(0x10); }, {{0x10, 0, keyboard::kKeyEventKeyUp, 0}}},
      {"TapKey",
       [] { TapKey(0x41, 0x1E); },
       {{0x41, 0x1E, 0, 0}, {0x41, 0x1E, keyboard::kKeyEventKeyUp, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keys().Clear();
    c.call();
    EXPECT_EQ(Keys().Events(), c.expected);
    EXPECT_EQ(Keys().Lookups(), "");
  }
}

}  // namespace
