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

}  // namespace
}  // namespace window_test
