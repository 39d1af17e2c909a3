// The typing routines against the recording fake: which key events, in which
// order, a text and its key mappings produce.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keyboard/fake/fake_keys.h"
#include "keyboard/keyboard.h"

namespace {

using keyboard::fake::Char;
using keyboard::fake::Down;
using keyboard::fake::KeyEvent;
using keyboard::fake::Keys;
using keyboard::fake::Up;
using Events = std::vector<KeyEvent>;

constexpr uint8_t kShift = keyboard::kVkShift;
constexpr uint8_t kCaps = keyboard::kVkCapital;

// One key without modifiers: the press, then the release. The expected values are built from such
// helpers, so that a case reads as keys and not as single events.
Events Tap(uint8_t key) {
  return {Down(key), Up(key)};
}
// Shift is held for this one key only. Shifted characters in a row each get their own press and
// release of it, so the three in "A!?" make twelve events, not eight.
Events ShiftedTap(uint8_t key) {
  return {Down(kShift), Down(key), Up(key), Up(kShift)};
}
// Puts the parts one after another in the order given. A character typed as itself is one event
// without a release, so it goes in as a list of one: Tap('A'), {Char('x')} and Tap('Z') join to
// five events.
Events Join(std::initializer_list<Events> parts) {
  Events all;
  for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

constexpr uint8_t kRightAlt = keyboard::kVkRMenu;
constexpr uint8_t kCtrl = keyboard::kVkControl;
constexpr uint8_t kAlt = keyboard::kVkMenu;

// AltGr as the right Alt key alone, which is what the fake answers unless a case sets altgr_keys.
// The case that holds Ctrl and Alt instead spells its events out.
Events AltGrTap(uint8_t key) {
  return {Down(kRightAlt), Down(key), Up(key), Up(kRightAlt)};
}

// Which routine types the case's text: received port bytes or edit-field text.
enum class Routine { kSendKeys, kSendText };

// One text and everything typing it must produce. The defaults stand for port bytes, Caps Lock off
// and an unchanged US layout, so a case names only what differs. The cases use designated
// initializers, which must follow the order of declaration: moving a field here breaks those that
// list it.
struct SendKeysCase {
  const char* name;
  std::string text;
  Routine routine = Routine::kSendKeys;
  // The state before the text. When it is on, Caps Lock is tapped once before the first character
  // and once after the last, even around an empty text.
  bool caps_lock = false;
  // changes to the US layout
  std::vector<std::pair<char32_t, uint16_t>> mappings = {};
  // Unset keeps the fake's own answer. An empty list is something else: there are no keys to hold
  // for AltGr, and the character is typed as itself.
  std::optional<std::vector<uint8_t>> altgr_keys = {};
  Events expected = {};
  // The characters mapped, as UTF-8, when not the text itself.
  std::optional<std::string> lookups = {};
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SendKeysCase& c, std::ostream* out) {
  *out << c.name;
}

class SendKeysTest : public testing::TestWithParam<SendKeysCase> {
 protected:
  // The fake is one recorder that outlives a test, so events of an earlier case would otherwise be
  // compared with this one's.
  void SetUp() override { Keys().Clear(); }
};

// Sets the keyboard's state, types the text with exactly one call and then compares the whole
// record. The counts at the end hold for a single text only, so a second call in here would break
// them.
TEST_P(SendKeysTest, TypesTheExpectedEvents) {
  const SendKeysCase& c = GetParam();
  Keys().SetCapsLock(c.caps_lock);
  // A mapping carries the shift state in its high byte and the key in its low byte: 0x0651 is
  // 0x06, Ctrl and Alt together and so AltGr, with key 0x51, the Q. The value 0xFF in either half
  // means that no key types the character.
  for (const auto& [character, mapping] : c.mappings) Keys().SetMapping(character, mapping);
  if (c.altgr_keys) Keys().SetAltGrKeys(*c.altgr_keys);

  // The routines read the same bytes differently. SendKeys takes each byte as a character of its
  // own, so C3 A9 is two characters; SendText decodes UTF-8 and finds the single é.
  if (c.routine == Routine::kSendKeys) {
    SendKeys(c.text);
  } else {
    SendText(c.text);
  }

  EXPECT_EQ(Keys().Events(), c.expected);
  // Lookups are kept as UTF-8, so a case with raw bytes above 0x7F states them separately: the
  // byte 0x80 is looked up as the euro sign. Characters that type nothing without the layout being
  // asked are absent from the list.
  EXPECT_EQ(Keys().Lookups(), c.lookups.value_or(c.text)) << "each character mapped once, in order";
  EXPECT_EQ(Keys().CapsLock(), c.caps_lock) << "Caps Lock is left as it was found";
  // A flush point is the number of events recorded by then. For "aB" the only one must be 6, two
  // events for the a and four for the B, which rules out an early flush as well as a second one.
  // An empty text is still handed on once, at 0.
  EXPECT_EQ(Keys().FlushPoints(), std::vector<size_t>{c.expected.size()})
      << "handed on once, after the last event";
  EXPECT_EQ(Keys().TextsBegun(), 1);
  // An upper bound, because a text without AltGr characters has no need to ask. The case with "@@"
  // shows that the second character uses the answer given for the first.
  EXPECT_LE(Keys().AltGrQuestions(), 1) << "AltGr keys asked at most once a text";
}

// Every control byte but CR, LF, Tab, Backspace, Escape and the data
// separators, and DEL.
std::string OtherControlBytes() {
  std::string bytes;
  for (char byte = 0; byte < 0x20; ++byte) {
    // The view ends before the literal's terminating zero, so NUL is not found in it and counts as
    // one of the other controls. Of the 32 bytes below 0x20, ten are skipped and 22 kept.
    if (std::string_view("\r\n\t\b\x1b\x04\x1c\x1d\x1e\x1f").find(byte) == std::string_view::npos) {
      bytes += byte;
    }
  }
  // DEL lies outside the loop's range and is added by hand, which makes 23 bytes.
  return bytes + '\x7f';
}

// Each of them mapped to a key, as Windows maps Ctrl+letter controls.
std::vector<std::pair<char32_t, uint16_t>> ControlMappings() {
  std::vector<std::pair<char32_t, uint16_t>> mappings;
  // The mapping is Ctrl with the A key. A routine that followed it would press keys, and the case
  // would see events beyond those of its letters.
  for (const char byte : OtherControlBytes()) mappings.push_back({char32_t(byte), 0x0241});
  return mappings;
}

// Two cases worked through: '|' at 0x07E2 has Shift, Ctrl and Alt set, so right Alt goes down,
// then Shift, then key 0xE2, and all come up in reverse. Carriage return at 0x060D loses its Ctrl
// and Alt and is a plain tap of 0x0D, while Tab at 0x0109 keeps its Shift. In the broken UTF-8
// text each stray byte gives one replacement character and the bracket between them is still
// typed. The names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, SendKeysTest,
    testing::Values(
        // Characters the layout types plainly or with Shift: today's events.
        SendKeysCase{.name = "EmptyText", .text = "", .expected = {}},
        SendKeysCase{.name = "EmptyTextCapsLockOn",
                     .text = "",
                     .caps_lock = true,
                     .expected = Join({Tap(kCaps), Tap(kCaps)})},
        SendKeysCase{
            .name = "PlainAndShifted", .text = "aB", .expected = Join({Tap('A'), ShiftedTap('B')})},
        SendKeysCase{.name = "ShiftAroundEachOfThreeShifted",
                     .text = "A!?",
                     .expected = Join({ShiftedTap('A'), ShiftedTap('1'), ShiftedTap(0xBF)})},
        SendKeysCase{.name = "CarriageReturnAndLineFeed",  // LF is Ctrl+Return
                     .text = "\r\n",
                     .expected = Join({Tap(0x0D), Tap(0x0D)})},
        SendKeysCase{.name = "CapsLockOnWithShifted",
                     .text = "aB",
                     .caps_lock = true,
                     .expected = Join({Tap(kCaps), Tap('A'), ShiftedTap('B'), Tap(kCaps)})},
        SendKeysCase{.name = "PlainAndShiftedEditText",
                     .text = "aB",
                     .routine = Routine::kSendText,
                     .expected = Join({Tap('A'), ShiftedTap('B')})},
        // No key types the character: it is typed as itself.
        SendKeysCase{.name = "UnmappedByteTypedAsItself",
                     .text = "a\x80z",  // Windows-1252: the euro sign
                     .expected = Join({Tap('A'), {Char(U'\u20AC')}, Tap('Z')}),
                     .lookups = "a\u20ACz"},
        SendKeysCase{.name = "UnmappedShiftHalfTypedAsItself",
                     .text = "axz",
                     .mappings = {{'x', 0xFF58}},
                     .expected = Join({Tap('A'), {Char('x')}, Tap('Z')})},
        SendKeysCase{.name = "UnmappedKeyHalfTypedAsItself",
                     .text = "axz",
                     .mappings = {{'x', 0x01FF}},
                     .expected = Join({Tap('A'), {Char('x')}, Tap('Z')})},
        SendKeysCase{.name = "LayoutWithoutLatinTypesItAsItself",  // e.g. Russian
                     .text = "AB-1",
                     .mappings = {{'A', 0xFFFF}, {'B', 0xFFFF}},
                     .expected = Join({{Char('A'), Char('B')}, Tap(0xBD), Tap('1')})},
        SendKeysCase{.name = "CapsLockOnAroundCharacterTypedAsItself",
                     .text = "\xE9",  // é
                     .caps_lock = true,
                     .expected = Join({Tap(kCaps), {Char(U'\u00E9')}, Tap(kCaps)}),
                     .lookups = "\u00E9"},
        // Ctrl alone, Alt alone or higher bits would make a shortcut.
        SendKeysCase{.name = "CtrlOnlyTypedAsItself",
                     .text = "x",
                     .mappings = {{'x', 0x0241}},
                     .expected = {Char('x')}},
        SendKeysCase{.name = "AltOnlyTypedAsItself",
                     .text = "x",
                     .mappings = {{'x', 0x0441}},
                     .expected = {Char('x')}},
        SendKeysCase{.name = "ShiftCtrlTypedAsItself",
                     .text = "x",
                     .mappings = {{'x', 0x0341}},
                     .expected = {Char('x')}},
        SendKeysCase{.name = "LayoutSpecificBitTypedAsItself",
                     .text = "x",
                     .mappings = {{'x', 0x0E41}},
                     .expected = {Char('x')}},
        // AltGr: held around the key, with Shift inside when asked.
        SendKeysCase{.name = "AltGrHeldAroundKey",  // German @
                     .text = "a@b",
                     .mappings = {{'@', 0x0651}},
                     .expected = Join({Tap('A'), AltGrTap('Q'), Tap('B')})},
        SendKeysCase{.name = "ShiftAltGrHoldsBoth",
                     .text = "|",
                     .mappings = {{'|', 0x07E2}},
                     .expected = {Down(kRightAlt), Down(kShift), Down(0xE2), Up(0xE2), Up(kShift),
                                  Up(kRightAlt)}},
        SendKeysCase{
            .name = "AltGrAsCtrlAndAltReleasedInReverse",
            .text = "@@",
            .mappings = {{'@', 0x0651}},
            .altgr_keys = std::vector<uint8_t>{kCtrl, kAlt},
            .expected = {Down(kCtrl), Down(kAlt), Down('Q'), Up('Q'), Up(kAlt), Up(kCtrl),
                         Down(kCtrl), Down(kAlt), Down('Q'), Up('Q'), Up(kAlt), Up(kCtrl)}},
        SendKeysCase{.name = "AltGrWithoutAltGrKeysTypedAsItself",
                     .text = "@",
                     .mappings = {{'@', 0x0651}},
                     .altgr_keys = std::vector<uint8_t>{},
                     .expected = {Char('@')}},
        SendKeysCase{.name = "AltGrWithCapsLockOn",
                     .text = "[",
                     .caps_lock = true,
                     .mappings = {{'[', 0x0638}},
                     .expected = Join({Tap(kCaps), AltGrTap('8'), Tap(kCaps)})},
        SendKeysCase{.name = "GermanGs1Prefix",  // ]C1 on a German layout
                     .text = "]C1",
                     .routine = Routine::kSendText,
                     .mappings = {{']', 0x0639}},
                     .expected = Join({AltGrTap('9'), ShiftedTap('C'), Tap('1')})},
        // Control characters.
        SendKeysCase{.name = "OtherControlBytesTypeNothing",
                     .text = "a" + OtherControlBytes() + "b",
                     .mappings = ControlMappings(),
                     .expected = Join({Tap('A'), Tap('B')}),
                     .lookups = "ab"},
        SendKeysCase{.name = "ZeroByteDoesNotEndText",
                     .text = std::string("a\0b", 3),
                     .mappings = {{'\0', 0x0032}},
                     .expected = Join({Tap('A'), Tap('B')}),
                     .lookups = "ab"},
        SendKeysCase{.name = "KeyedControlsNeverCtrlOrAlt",
                     .text = "\t\r\x1b\b",
                     .mappings = {{'\t', 0x0109}, {'\r', 0x060D}, {'\x1b', 0x041B}, {'\b', 0x0208}},
                     .expected = Join({ShiftedTap(0x09), Tap(0x0D), Tap(0x1B), Tap(0x08)})},
        SendKeysCase{.name = "KeyedControlWithoutKeyTypesNothing",
                     .text = "a\tb",
                     .mappings = {{'\t', 0xFFFF}},
                     .expected = Join({Tap('A'), Tap('B')})},
        SendKeysCase{.name = "C1ControlsTypeNothing",
                     .text = "a\u0085\u009Fb",
                     .routine = Routine::kSendText,
                     .expected = Join({Tap('A'), Tap('B')}),
                     .lookups = "ab"},
        SendKeysCase{.name = "ByteMeaningNothingTypesNothing",
                     .text = "a\x81\x8D\x8F\x90\x9D"
                             "b",
                     .expected = Join({Tap('A'), Tap('B')}),
                     .lookups = "ab"},
        // Received bytes are single characters; edit-field text is UTF-8.
        SendKeysCase{.name = "ReceivedUtf8BytesAreTwoCharacters",
                     .text = "\xC3\xA9",  // Windows-1252: Ã and ©
                     .mappings = {{U'\u00C3', 0x0043}},
                     .expected = Join({Tap('C'), {Char(U'\u00A9')}}),
                     .lookups = "\u00C3\u00A9"},
        SendKeysCase{.name = "Utf8PrefixIsOneMappingPerCharacter",
                     .text = "\u00E9\u0416\u20AC",  // é (on a key), Ж, € (AltGr+E)
                     .routine = Routine::kSendText,
                     .mappings = {{U'\u00E9', 0x0032}, {U'\u20AC', 0x0645}},
                     .expected = Join({Tap('2'), {Char(U'\u0416')}, AltGrTap('E')})},
        SendKeysCase{.name = "Utf8BeyondTheBasicPlane",
                     .text = "\U0001F600x",
                     .routine = Routine::kSendText,
                     .expected = Join({{Char(U'\U0001F600')}, Tap('X')})},
        SendKeysCase{.name = "InvalidUtf8TypesReplacementCharacters",
                     .text = "\xC3(\xE2\x82",  // a truncated é, then a truncated €
                     .routine = Routine::kSendText,
                     .expected = Join(
                         {{Char(U'\uFFFD')}, ShiftedTap('9'), {Char(U'\uFFFD'), Char(U'\uFFFD')}}),
                     .lookups = "\uFFFD(\uFFFD\uFFFD"}),
    [](const testing::TestParamInfo<SendKeysCase>& info) { return info.param.name; });

// Control bytes between letters, through both routines, with a service that
// types the data separators as themselves and with one that does not. Each
// is mapped to a key as Windows maps Ctrl+letter controls: that key is never
// pressed.
TEST(DataSeparatorTest, SeparatorsTypeAsThemselvesEveryOtherControlNothing) {
  // The last field tells whether the byte may be typed at all. Eleven bytes, two kinds of service
  // and two routines make 44 rounds.
  const struct {
    char byte;
    const char* what;
    bool separator;
  } bytes[] = {
      {'\x1d', "GS, the group separator of GS1 codes", true},
      {'\x1c', "FS", true},
      {'\x1e', "RS", true},
      {'\x1f', "US", true},
      {'\x04', "EOT, the end of an ISO/IEC 15434 envelope", true},
      {'\x03', "ETX, Ctrl+C: copy in an edit control", false},
      {'\x16', "SYN, Ctrl+V: paste", false},
      {'\x18', "CAN, Ctrl+X: cut", false},
      {'\x1a', "SUB, Ctrl+Z: undo", false},
      {'\x00', "NUL", false},
      {'\x7f', "DEL", false},
  };
  for (const auto& b : bytes) {
    // A service that does not type separators gets nothing for them: there is no falling back to
    // the key the layout names.
    for (const bool service_types : {true, false}) {
      for (const Routine routine : {Routine::kSendKeys, Routine::kSendText}) {
        SCOPED_TRACE(std::string(b.what) +
                     (service_types ? ", service types them" : ", service does not") +
                     (routine == Routine::kSendKeys ? ", port bytes" : ", edit-field text"));
        // All rounds share the one fake, so each drops what the last one recorded before making
        // its own settings.
        Keys().Clear();
        Keys().SetTypesDataSeparators(service_types);
        Keys().SetMapping(static_cast<unsigned char>(b.byte), 0x0241);
        // Joined from a char and not from a C string, so that the NUL row really puts a zero byte
        // in the middle. The b behind it shows that typing goes on after the control.
        const std::string text = std::string("a") + b.byte + "b";
        if (routine == Routine::kSendKeys) {
          SendKeys(text);
        } else {
          SendText(text);
        }
        // A typed separator is a single character event between two taps, five events in all.
        // Otherwise only the four events of the letters remain.
        const Events typed =
            b.separator && service_types
                ? Join({Tap('A'), {Char(static_cast<unsigned char>(b.byte))}, Tap('B')})
                : Join({Tap('A'), Tap('B')});
        EXPECT_EQ(Keys().Events(), typed);
        EXPECT_EQ(Keys().Lookups(), "ab")
            << "no layout is asked about a separator or another control";
      }
    }
  }
}

// A marking code as the scanner sends it: its two GS arrive as themselves,
// among the keys of the rest, from the port and from the prefix alike.
TEST(DataSeparatorTest, MarkingCodeArrivesWhole) {
  // The literal is broken after each \x1d because a hex escape takes in every hex digit that
  // follows: \x1d91 would be read as one number too large for a char.
  const std::string code =
      "0104601234567893215ABCdef\x1d"
      "91EE07\x1d"
      "92xyzXYZ==";
  Keys().Clear();
  // Port bytes first. The code mixes upper and lower case, so the comparison also fails if Shift
  // is lost or held too long.
  SendKeys(code);
  EXPECT_EQ(Keys().TypedText(), code);
  Keys().Clear();
  // The code is plain ASCII, so decoding it as UTF-8 changes nothing and the same comparison
  // holds, here with one more separator at the very start.
  SendText("\x1d" + code);
  EXPECT_EQ(Keys().TypedText(), "\x1d" + code);
}

TEST(SendKeysNamesTest, CaseNamesPrintInsteadOfBytes) {
  // The test framework finds PrintTo through the type's namespace, so the two must stay together.
  // If it were not found, the listing would show the object's raw bytes.
  EXPECT_EQ(testing::PrintToString(SendKeysCase{.name = "Named", .text = "\x01\x02"}), "Named");
}

// These routines work below the level of texts: they ask no layout and add no Shift. PressKey
// records no release either, so a caller that presses a key has to release it.
TEST(KeyRoutinesTest, PressReleaseAndTapAreSingleEvents) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*call)();
    Events expected;
  };
  // TapKey(0x41, 0x1E) carries its second argument into both events, and the release differs from
  // the press only by the key-up flag. PressKey and ReleaseKey leave that field at 0.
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
