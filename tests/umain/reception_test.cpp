// Reception and scan framing: prefix before the first chunk of a scan, the
// postfix 100 ms plus the pause after it began, one line end removed per
// chunk when asked.
#include <string>

#include "keyboard/fake/fake_keys.h"
#include "lcl/sysutils.h"
#include "tests/umain/window_fixture.h"

namespace window_test {
namespace {

class ReceptionTest : public WindowTest {
 protected:
  void SetUp() override {
    StartWithOpenPort("1000");
    Type(Form1->edtPrefix, "<");
    Type(Form1->edtPostfix, ">");
  }
};

TEST_F(ReceptionTest, ScanGoesThroughItsStatesOnTime) {
  EXPECT_FALSE(PrefixOn());
  EXPECT_FALSE(PostfixOn());  // idle

  Receive("123", "<123");
  EXPECT_TRUE(PrefixOn());
  EXPECT_FALSE(PostfixOn());  // scan starting

  Advance(99);
  EXPECT_FALSE(PostfixOn());
  Advance(1);  // first prefix tick, 100 ms after the prefix
  EXPECT_TRUE(PrefixOn());
  EXPECT_TRUE(PostfixOn());  // pause running

  Advance(999);
  EXPECT_EQ(Typed(), "<123");
  Advance(1);  // 100 ms + pause
  EXPECT_EQ(Typed(), "<123>");
  EXPECT_FALSE(PrefixOn());
  EXPECT_FALSE(PostfixOn());  // idle again

  // A chunk after the postfix starts a new scan with its own prefix.
  Receive("4", "<123><4");
  Advance(1100);
  EXPECT_EQ(Typed(), "<123><4>");
}

TEST_F(ReceptionTest, ChunksDuringTheScanGetNoPrefixAndDoNotMoveThePostfix) {
  Receive("A", "<A");
  Advance(50);
  Receive("B", "<AB");  // scan starting
  Advance(500);
  Receive("C", "<ABC");  // pause running
  Advance(549);          // 1099 ms after the prefix
  EXPECT_EQ(Typed(), "<ABC");
  Advance(1);
  EXPECT_EQ(Typed(), "<ABC>");
}

TEST_F(ReceptionTest, PrefixAndPostfixAreReadAtTheMomentTheyAreTyped) {
  Receive("1", "<1");
  Type(Form1->edtPostfix, "]");
  Type(Form1->edtPrefix, "[");
  Advance(1100);
  EXPECT_EQ(Typed(), "<1]");
  Receive("2", "<1][2");
}

TEST_F(ReceptionTest, EmptyPrefixAndPostfixTypeNothingButTheTimersRun) {
  Type(Form1->edtPrefix, "");
  Type(Form1->edtPostfix, "");
  Receive("9", "9");
  EXPECT_TRUE(PrefixOn());
  Advance(1100);
  EXPECT_EQ(Typed(), "9");
  EXPECT_FALSE(PrefixOn());
  EXPECT_FALSE(PostfixOn());
}

TEST_F(ReceptionTest, PrefixAndPostfixAreUtf8TextAndTheChunkIsBytes) {
  // The fake's layout is US English: Cyrillic and the euro sign have no key
  // there and are typed as themselves.
  Type(Form1->edtPrefix, "\u0428\u041A:");
  Type(Form1->edtPostfix, "\u20AC");
  ClearKeys();
  Receive(
      "\xC9"
      "1",
      "\u0428\u041A:\u00C9"
      "1");  // Windows-1252: É
  Advance(1100);
  EXPECT_EQ(Typed(),
            "\u0428\u041A:\u00C9"
            "1\u20AC");
  EXPECT_EQ(keyboard::fake::Keys().TypedText(),
            "\u0428\u041A:\u00C9"
            "1\u20AC");
}

struct LineEndCase {
  bool remove;
  std::string chunk;
  std::string typed;
};

TEST_F(ReceptionTest, OneLineEndIsRemovedFromEachChunkWhenTicked) {
  const LineEndCase cases[] = {
      {true, "12\r\n34\r\n", "1234\r\n"},        // two scans in one chunk: only the first line end
      {true, "12\n\r", "12"},                    // line feed before carriage return: both go
      {true, "1\r2", "12"},                      // a lone carriage return in the middle
      {true, "1\n2\n", "12\n"},                  // only the first line feed
      {true, "\r\n", ""},                        // nothing left, but still a scan
      {true, std::string("a\0b\r\n", 5), "ab"},  // 0 stays in the chunk and types nothing
      {false, "12\r\n34\r\n", "12\r\n34\r\n"},   // unticked: byte for byte
  };
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.chunk));
    if (Form1->CheckBox1->Checked() != c.remove) {
      ASSERT_TRUE(UI(Form1->CheckBox1).UserToggle());
    }
    ClearKeys();
    Receive(c.chunk, "<" + c.typed);
    EXPECT_TRUE(PrefixOn());  // even an emptied chunk starts a scan
    Advance(1100);
    EXPECT_EQ(Typed(), "<" + c.typed + ">");
  }
}

TEST_F(ReceptionTest, ClosingThePortDoesNotEndTheScan) {
  Receive("7", "<7");
  Advance(100);
  Click(Form1->Button2);
  ASSERT_FALSE(Form1->ComPort->Connected());
  Advance(1000);
  EXPECT_EQ(Typed(), "<7>");
}

TEST_F(ReceptionTest, AFailedReadTypesNothingAndLeavesTheScanAlone) {
  Receive("1", "<1");
  Click(Form1->Button2);  // a read on a closed port fails
  EXPECT_THROW(Form1->DoOnRxChar(Form1->ComPort, 3), EComPort);
  EXPECT_EQ(Typed(), "<1");
  EXPECT_TRUE(PrefixOn());
  Advance(1100);
  EXPECT_EQ(Typed(), "<1>");  // the scan still ends with its postfix

  // In the idle state it types not even the prefix.
  EXPECT_THROW(Form1->DoOnRxChar(Form1->ComPort, 3), EComPort);
  EXPECT_EQ(Typed(), "<1>");
  EXPECT_FALSE(PrefixOn());
}

class PauseTest : public WindowTest {};

TEST_F(PauseTest, PauseZeroNeverEndsTheScanUntilReopenedWithAPause) {
  StartWithOpenPort("0");
  Type(Form1->edtPrefix, "<");
  Type(Form1->edtPostfix, ">");
  Receive("1", "<1");
  Advance(100'000);
  EXPECT_TRUE(PostfixOn());
  Receive("2", "<12");  // no new prefix: the scan goes on
  Advance(100'000);
  EXPECT_EQ(Typed(), "<12");

  Click(Form1->Button2);
  Type(Form1->edtDelay, "500");
  Click(Form1->Button1);  // the new pause starts the countdown
  Advance(499);
  EXPECT_EQ(Typed(), "<12");
  Advance(1);
  EXPECT_EQ(Typed(), "<12>");
}

TEST_F(PauseTest, NegativePauseReportsNoTimersOnceAndTheScanNeverEnds) {
  StartWithOpenPort("-1");
  EXPECT_EQ(Form1->TimerPostfix->Interval(), 4294967295u);
  Type(Form1->edtPrefix, "<");
  Type(Form1->edtPostfix, ">");
  Receive("1", "<1");
  Advance(100);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].kind, lcl::MessageKind::kError);
  EXPECT_EQ(Boxes()[0].text.rfind("No timers available.\n", 0), 0u) << Boxes()[0].text;
  EXPECT_TRUE(PostfixOn());  // counts as enabled all the same
  Advance(100'000);          // later prefix ticks raise nothing more
  EXPECT_EQ(Boxes().size(), 1u);
  Receive("2", "<12");
  EXPECT_EQ(Typed(), "<12");
}

struct ReopenCase {
  std::string new_pause;
  uint64_t postfix_after;  // ms after the prefix
};

TEST_F(PauseTest, ReopeningWithAnotherPauseRestartsTheCountdownTheSamePauseDoesNot) {
  for (const ReopenCase& c : {ReopenCase{"2000", 2500}, ReopenCase{"1000", 1100}}) {
    SCOPED_TRACE(c.new_pause);
    if (!Form1) {
      StartWithOpenPort("1000");
    } else {
      Type(Form1->edtDelay, "1000");
      Click(Form1->Button1);
    }
    Type(Form1->edtPostfix, ">");
    ClearKeys();
    Receive("x", "x");
    Advance(500);  // countdown running since +100
    Click(Form1->Button2);
    Type(Form1->edtDelay, c.new_pause);
    Click(Form1->Button1);  // at +500
    Advance(c.postfix_after - 500 - 1);
    EXPECT_EQ(Typed(), "x");
    Advance(1);
    EXPECT_EQ(Typed(), "x>");
    Click(Form1->Button2);
  }
}

}  // namespace
}  // namespace window_test
