// Opening and closing the port from the window.
#include <optional>
#include <string>

#include "tests/umain/window_fixture.h"

namespace window_test {
namespace {

// Starts each test with the port list filled by a finished scan, COM1 selected and the port
// closed, so that a click on Button1 can open it at once.
class ConnectionTest : public WindowTest {
 protected:
  void SetUp() override {
    CreateWindow();
    FinishDiscovery();
  }
  static bool Enabled(const TControl* control) { return UI(control).Enabled(); }
};

struct PauseCase {
  std::string text;
  std::optional<uint32_t> interval;  // nullopt: rejected
};

TEST_F(ConnectionTest, PauseIsTakenFromItsFieldBeforeAnythingElse) {
  // The accepted forms are decimal, hexadecimal after $, x or 0x, and octal after &: &1750 is 512
  // + 448 + 40 = 1000. A leading space passes, a trailing one does not. Plain 2147483648 is beyond
  // a signed 32-bit integer, while negative values wrap when stored as unsigned: -1 gives
  // 4294967295.
  const PauseCase cases[] = {
      {"abc", std::nullopt},
      {"", std::nullopt},
      {" 500", 500},
      {"500 ", std::nullopt},
      {"$3E8", 1000},
      {"x3E8", 1000},
      {"0x3E8", 1000},
      {"&1750", 1000},
      {"0500", 500},
      {"2147483648", std::nullopt},
      {"-2147483648", 2147483648u},
      {"$80000000", 2147483648u},
      {"-1", 4294967295u},
      {"0", 0},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE('"' + c.text + '"');
    Boxes().clear();
    // The cases share one window, so the interval is whatever the last accepted case left; after
    // "0500" a rejected text must leave 500.
    const uint32_t before = Form1->TimerPostfix->Interval();
    Type(Form1->edtDelay, c.text);
    Click(Form1->Button1);
    if (c.interval) {
      EXPECT_EQ(Form1->TimerPostfix->Interval(), *c.interval);
      EXPECT_TRUE(Form1->ComPort->Connected());
      EXPECT_TRUE(Boxes().empty());
      // Closes the port again, because the next case needs Button1 enabled and a closed port to
      // start from.
      Click(Form1->Button2);
      continue;
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, lcl::MessageKind::kError);
    // rfind from position 0 matches only at the start, so the text after the first line is left
    // open.
    EXPECT_EQ(Boxes()[0].text.rfind("\"" + c.text + "\" is an invalid integer.\n", 0), 0u);
    EXPECT_EQ(Form1->TimerPostfix->Interval(), before);
    EXPECT_FALSE(Form1->ComPort->Connected());
    EXPECT_TRUE(Enabled(Form1->Button1));
    EXPECT_FALSE(Enabled(Form1->Button2));
  }
}

TEST_F(ConnectionTest, OpenAndCloseSwitchTheButtons) {
  Click(Form1->Button1);
  EXPECT_TRUE(Form1->ComPort->Connected());
  EXPECT_EQ(Form1->ComPort->Port(), "COM1");
  EXPECT_FALSE(Enabled(Form1->Button1));
  EXPECT_TRUE(Enabled(Form1->Button2));
  EXPECT_TRUE(Enabled(Form1->cbxPorts));  // the list stays usable while open

  Click(Form1->Button2);
  EXPECT_FALSE(Form1->ComPort->Connected());
  EXPECT_TRUE(Enabled(Form1->Button1));
  EXPECT_FALSE(Enabled(Form1->Button2));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConnectionTest, PortHeldByAnotherOpenerShowsItsNameAndCanBeOpenedOnceFree) {
  // On the heap, so that the test can release the port halfway by destroying its holder.
  auto other = std::make_unique<TComPort>(nullptr);
  other->SetPort("COM3");
  other->Open();

  // Index 1 is the second entry of the list COM1, COM3.
  ASSERT_TRUE(UI(Form1->cbxPorts).UserSelect(1));
  Type(Form1->edtDelay, "700");
  Click(Form1->Button1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Невозможно открыть порт COM3");
  EXPECT_EQ(Boxes()[0].buttons, lcl::MessageButtons::kOk);
  EXPECT_EQ(Boxes()[0].caption, app_.Title());
  EXPECT_FALSE(Form1->ComPort->Connected());
  EXPECT_TRUE(Enabled(Form1->Button1));
  EXPECT_FALSE(Enabled(Form1->Button2));
  EXPECT_EQ(Form1->TimerPostfix->Interval(), 700u);  // taken although the opening failed

  other.reset();
  Click(Form1->Button1);
  EXPECT_TRUE(Form1->ComPort->Connected());
  EXPECT_EQ(Form1->ComPort->Port(), "COM3");
  // Still the one box from the failed attempt: the successful opening added none.
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ConnectionTest, AnotherSelectionAfterAFailedOpeningOpensThatPort) {
  TComPort other(nullptr);
  other.Open();  // holds COM1, the selected port
  Click(Form1->Button1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Невозможно открыть порт COM1");
  // COM1 is still held here, so the second click succeeds only if it takes the port from the new
  // selection.
  ASSERT_TRUE(UI(Form1->cbxPorts).UserSelect(1));
  Click(Form1->Button1);
  EXPECT_TRUE(Form1->ComPort->Connected());
  EXPECT_EQ(Form1->ComPort->Port(), "COM3");
}

// Repeated openings must not add up: if each one left another receiver behind, the last chunk
// would be typed several times, as "xyzxyz" and so on.
TEST_F(ConnectionTest, ReopeningDeliversEachChunkOnce) {
  for (int round = 0; round < 3; ++round) {
    Click(Form1->Button1);
    ClearKeys();
    Receive("ab", "ab");
    // Twice the 1000 ms pause, so the scan is over before the port closes and nothing of it runs
    // into the next round.
    Advance(2000);  // the scan ends: empty postfix
    Click(Form1->Button2);
  }
  Click(Form1->Button1);
  ClearKeys();
  Receive("xyz", "xyz");
  EXPECT_EQ(Typed(), "xyz");
}

TEST_F(ConnectionTest, ChangingSelectionOrPauseWhileOpenChangesNothing) {
  Click(Form1->Button1);
  ASSERT_TRUE(UI(Form1->cbxPorts).UserSelect(1));
  // This text would be rejected at an opening; while the port is open nothing reads the field, so
  // the interval keeps its 1000.
  Type(Form1->edtDelay, "abc");
  EXPECT_EQ(Form1->ComPort->Port(), "COM1");
  EXPECT_EQ(Form1->TimerPostfix->Interval(), 1000u);
  Receive("1", "1");  // still COM1's data that arrives
}

}  // namespace
}  // namespace window_test
