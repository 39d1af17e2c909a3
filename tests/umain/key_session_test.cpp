// What the window tells the key services of the port, and what they tell the
// status line: services that type through a session with the desktop hold
// it exactly while the port is open, and their notice (waiting for the
// desktop's consent, refused) shows when it changes.
#include "tests/umain/window_fixture.h"

namespace window_test {
namespace {

using keyboard::fake::Keys;

class KeySessionTest : public WindowTest {
 protected:
  void SetUp() override {
    CreateWindow();
    FinishDiscovery();
  }
  static std::string Status() { return UI(Form1->Label3).Text(); }
};

TEST_F(KeySessionTest, TheServicesHearOfEveryOpeningAndClosingOfThePort) {
  EXPECT_EQ(Keys().PortOpenings(), 0);  // the port scan is no opening

  {
    TComPort other(nullptr);
    other.Open();  // holds COM1: the click's opening fails
    Click(Form1->Button1);
    EXPECT_EQ(Keys().PortOpenings(), 0);
  }
  Boxes().clear();

  Click(Form1->Button1);
  EXPECT_EQ(Keys().PortOpenings(), 1);
  EXPECT_EQ(Keys().PortClosings(), 0);
  Click(Form1->Button2);
  EXPECT_EQ(Keys().PortClosings(), 1);
  Click(Form1->Button1);
  EXPECT_EQ(Keys().PortOpenings(), 2);

  // Closing the window closes the port.
  EXPECT_TRUE(Form1->UserClose());
  EXPECT_EQ(Keys().PortClosings(), 2);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(KeySessionTest, ClosingTheWindowWithThePortClosedTellsNothing) {
  Click(Form1->Button1);
  Click(Form1->Button2);
  EXPECT_TRUE(Form1->UserClose());
  EXPECT_EQ(Keys().PortOpenings(), 1);
  EXPECT_EQ(Keys().PortClosings(), 1);
}

TEST_F(KeySessionTest, TheServicesNoticeFollowsTheirChanges) {
  Click(Form1->Button1);
  Keys().ChangeNotice("Ожидаем разрешения на ввод с клавиатуры…");
  EXPECT_EQ(Status(), "Ожидаем разрешения на ввод с клавиатуры…");
  Keys().ChangeNotice("");
  EXPECT_EQ(Status(), "");
  Keys().ChangeNotice("Ввод запрещён: рабочий стол не дал разрешения");
  EXPECT_EQ(Status(), "Ввод запрещён: рабочий стол не дал разрешения");
  Click(Form1->Button2);
  Keys().ChangeNotice("");
  EXPECT_EQ(Status(), "");
}

// A closed window has no status line to write to.
TEST_F(KeySessionTest, AClosedWindowHearsNoMoreNotices) {
  EXPECT_TRUE(Form1->UserClose());
  Keys().ChangeNotice("Ожидаем разрешения на ввод с клавиатуры…");
  EXPECT_EQ(Status(), "");
}

// A close during a scan's pause: the postfix is still typed where the focus
// is, as on X11 and Windows, and only then do the services hear of the
// close (a typing session ended at the click would drop it). Then no more.
class KeySessionAtScanTest : public WindowTest {
 protected:
  void SetUp() override {
    StartWithOpenPort("1000");
    Type(Form1->edtPrefix, "<");
    Type(Form1->edtPostfix, ">");
    ClearKeys();
  }
};

TEST_F(KeySessionAtScanTest, AClosingDuringTheScanEndsTheSessionAfterItsPostfix) {
  Receive("12", "<12");
  EXPECT_EQ(Keys().ScansBegun(), 1);
  Advance(300);
  Click(Form1->Button2);
  EXPECT_FALSE(Form1->ComPort->Connected());
  EXPECT_EQ(Keys().PortClosings(), 0) << "the session ended before the postfix";
  Advance(1000);
  EXPECT_EQ(Typed(), "<12>");
  EXPECT_EQ(Keys().PortClosings(), 1);
  // Closing the window later tells nothing more.
  EXPECT_TRUE(Form1->UserClose());
  EXPECT_EQ(Keys().PortClosings(), 1);
}

TEST_F(KeySessionAtScanTest, AClosingWithNoScanEndsTheSessionAtOnce) {
  Receive("12", "<12");
  Advance(1100);
  Click(Form1->Button2);
  EXPECT_EQ(Keys().PortClosings(), 1);
  EXPECT_EQ(Typed(), "<12>");
}

TEST_F(KeySessionAtScanTest, OpeningAgainBeforeThePostfixKeepsTheSession) {
  Receive("12", "<12");
  Click(Form1->Button2);
  Click(Form1->Button1);
  Advance(1100);
  EXPECT_EQ(Typed(), "<12>");
  EXPECT_EQ(Keys().PortClosings(), 0);
  EXPECT_EQ(Keys().PortOpenings(), 0);  // the session goes on
  Click(Form1->Button2);
  EXPECT_EQ(Keys().PortClosings(), 1);
}

TEST_F(KeySessionAtScanTest, TheWindowClosedDuringTheScanEndsTheSession) {
  Receive("12", "<12");
  Click(Form1->Button2);
  EXPECT_TRUE(Form1->UserClose());
  EXPECT_EQ(Keys().PortClosings(), 1);
}

TEST_F(KeySessionAtScanTest, EveryScanTellsItsBeginning) {
  Receive("1", "<1");
  Receive("2", "<12");  // the same scan
  Advance(1100);
  Receive("3", "<12><3");
  EXPECT_EQ(Keys().ScansBegun(), 2);
}

class KeySessionDuringScanTest : public WindowTest {};

// The port scan writes the status line itself, and then shows the notice
// of the moment.
TEST_F(KeySessionDuringScanTest, ANoticeDuringThePortScanShowsOnceItEnds) {
  CreateWindow();
  Keys().ChangeNotice("Ввод запрещён: рабочий стол не дал разрешения");
  EXPECT_NE(UI(Form1->Label3).Text(), "Ввод запрещён: рабочий стол не дал разрешения");
  FinishDiscovery();
  EXPECT_EQ(UI(Form1->Label3).Text(), "Ввод запрещён: рабочий стол не дал разрешения");
}

}  // namespace
}  // namespace window_test
