// Start-up, the enabled states of the whole window, shutdown and the credit
// label.
#include <map>

#include "tests/umain/window_fixture.h"

namespace window_test {
namespace {

// Which of the seven controls are enabled, in this order: cbxPorts, Button1,
// Button2, edtPrefix, edtPostfix, edtDelay, CheckBox1.
std::string EnabledStates() {
  std::string states;
  for (const TControl* control :
       {static_cast<TControl*>(Form1->cbxPorts), static_cast<TControl*>(Form1->Button1),
        static_cast<TControl*>(Form1->Button2), static_cast<TControl*>(Form1->edtPrefix),
        static_cast<TControl*>(Form1->edtPostfix), static_cast<TControl*>(Form1->edtDelay),
        static_cast<TControl*>(Form1->CheckBox1)}) {
    states += lcl::headless::PeerOf(*control).Enabled() ? '1' : '0';
  }
  return states;
}

class LifecycleTest : public WindowTest {};

TEST_F(LifecycleTest, StartUpShowsTheBuiltInValuesAndStartsTheScan) {
  CreateWindow();
  EXPECT_EQ(Form1->Text(), "Режим клавиатуры COM сканера");
  EXPECT_EQ(Form1->edtDelay->Text(), "1000");
  EXPECT_EQ(Form1->edtPrefix->Text(), "");
  EXPECT_EQ(Form1->edtPostfix->Text(), "");
  EXPECT_FALSE(Form1->CheckBox1->Checked());
  EXPECT_EQ(Form1->Label3->Text(), "");  // "Label3" in the description, emptied
  EXPECT_EQ(Form1->Label2->Text(), "tervolin");
  EXPECT_TRUE(UI(Form1->cbxPorts).Items().empty());
  EXPECT_EQ(EnabledStates(), "0001111");  // port scan running
  EXPECT_NE(ComThread, nullptr);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  EXPECT_FALSE(Form1->TimerPrefix->Enabled());
  EXPECT_FALSE(Form1->TimerPostfix->Enabled());
  ASSERT_NE(Form1->ComPort, nullptr);
  EXPECT_EQ(Form1->ComPort->Port(), "COM1");
  EXPECT_FALSE(Form1->ComPort->Connected());
  EXPECT_EQ(Form1->ComPort->Owner(), Form1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LifecycleTest, EnabledStatesFollowTheWindowsSituations) {
  CreateWindow();
  FinishDiscovery();
  EXPECT_EQ(EnabledStates(), "1101111");  // ports found

  Type(Form1->edtDelay, "x");
  Click(Form1->Button1);
  EXPECT_EQ(EnabledStates(), "1101111");  // pause not a whole number
  Type(Form1->edtDelay, "1000");

  {
    TComPort other(nullptr);
    other.Open();
    Click(Form1->Button1);
    EXPECT_EQ(EnabledStates(), "1101111");  // opening failed
  }

  Click(Form1->Button1);
  EXPECT_EQ(EnabledStates(), "1011111");  // port open
  Click(Form1->Button2);
  EXPECT_EQ(EnabledStates(), "1101111");  // port closed
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(LifecycleTest, ClosingTheWindowClosesAnOpenPortAndFreesIt) {
  StartWithOpenPort();
  EXPECT_TRUE(Form1->UserClose());
  EXPECT_TRUE(widgetset_.terminated);
  EXPECT_EQ(Form1->ComPort, nullptr);
  TComPort next(nullptr);  // the next opener gets the port
  EXPECT_NO_THROW(next.Open());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LifecycleTest, ClosingTheWindowWithThePortClosedOnlyReleasesTheComponent) {
  CreateWindow();
  FinishDiscovery();
  EXPECT_TRUE(Form1->UserClose());
  EXPECT_TRUE(widgetset_.terminated);
  EXPECT_EQ(Form1->ComPort, nullptr);
}

TEST_F(LifecycleTest, ClosingTheWindowWhileTheScanRunsDoesNotWaitForIt) {
  CreateWindow();
  EXPECT_TRUE(Form1->UserClose());
  EXPECT_TRUE(widgetset_.terminated);
}

TEST_F(LifecycleTest, CreditLabelHandsTheAddressToTheOpenerAndShowsNothing) {
  CreateWindow();
  FinishDiscovery();
  const std::string before = EnabledStates();
  EXPECT_TRUE(UI(Form1->Label2).UserClick());
  EXPECT_EQ(widgetset_.opened_urls, std::vector<std::string>{COMWEDGE_CREDIT_URL});
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(EnabledStates(), before);
}

TEST_F(LifecycleTest, FormIsFixedSizeAtItsDesignedPlaceWithTheTabOrder) {
  CreateWindow();
  EXPECT_EQ(Form1->Bounds, (TRect{488, 174, 641, 118}));
  EXPECT_EQ(Form1->BorderStyle, TFormBorderStyle::bsSingle);
  EXPECT_TRUE(Form1->BorderIcons.minimize);
  EXPECT_FALSE(Form1->BorderIcons.maximize);
  std::map<int, std::string> tab_order;
  for (TControl* control : Form1->Controls()) {
    if (control->TabOrder >= 0) tab_order[control->TabOrder] = control->Name;
  }
  std::vector<std::string> names;
  for (const auto& [order, name] : tab_order) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"cbxPorts", "Button2", "Button1", "edtPrefix",
                                             "edtPostfix", "edtDelay", "CheckBox1"}));
}

// The window, 641 x 118 inside a frame of 3 pixels with a 25-pixel title
// (647 x 146 in all), on screens of several sizes, some with a panel that
// the work area leaves out.
TEST_F(LifecycleTest, WholeWindowOpensInsideTheWorkArea) {
  struct Case {
    const char* screen;
    TRect work_area;
    int left, top;  // where the frame's top left corner lands
  } const cases[] = {
      {"1920 x 1080", {0, 0, 1920, 1080}, 488, 174},
      {"1920 x 1080, task bar at the bottom", {0, 0, 1920, 1040}, 488, 174},
      {"1280 x 800", {0, 0, 1280, 800}, 488, 174},
      {"1024 x 768", {0, 0, 1024, 768}, 377, 174},
      {"800 x 600", {0, 0, 800, 600}, 153, 174},
      {"1024 x 768, 32-pixel panel at the top", {0, 32, 1024, 736}, 377, 174},
      {"1024 x 768, 200-pixel panel at the top", {0, 200, 1024, 568}, 377, 200},
      {"800 x 600, 64-pixel panel at the left", {64, 0, 736, 600}, 153, 174},
      {"800 x 600, 200-pixel panel at the left (narrower than the window)",
       {200, 0, 600, 600},
       200,
       174},
      {"640 x 480", {0, 0, 640, 480}, 0, 174},
      {"800 x 240, 48-pixel panel at the top", {0, 48, 800, 192}, 153, 94},
      {"640 x 120 (smaller both ways)", {0, 0, 640, 120}, 0, 0},
  };
  widgetset_.frame = {3, 25, 3, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    widgetset_.work_area = c.work_area;
    // A fresh window is placed on the screen as it is now.
    TForm1 form(nullptr);
    form.CreateHandles(widgetset_);
    EXPECT_EQ(UI(&form).ScreenBounds(), (TRect{c.left, c.top, 647, 146}));
    // Only the place changes: the designed bounds stay as they are.
    EXPECT_EQ(form.Bounds, (TRect{488, 174, 641, 118}));
  }
}

}  // namespace
}  // namespace window_test
