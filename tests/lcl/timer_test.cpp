// The timer rules, against the headless widgetset's virtual clock.
#include "lcl/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "lcl/application.h"
#include "lcl/headless/headless.h"
#include "lcl/sysutils.h"

namespace {

class TimerTest : public testing::Test {
 protected:
  TimerTest() : app_(lcl::CreateWidgetset()), clock_(lcl::headless::Current()) {
    timer_ = &TComponent::Create<TTimer>(app_);
    timer_->SetEnabled(false);
    timer_->OnTimer = [this](TObject*) { ticks_.push_back(clock_.Now()); };
  }
  TApplication app_;
  lcl::headless::HeadlessWidgetset& clock_;
  TTimer* timer_;
  std::vector<uint64_t> ticks_;
};

TEST_F(TimerTest, FirstTickOneIntervalAfterEnablingThenEveryInterval) {
  timer_->SetInterval(100);
  clock_.Advance(30);
  timer_->SetEnabled(true);
  clock_.Advance(350);
  EXPECT_EQ(ticks_, (std::vector<uint64_t>{130, 230, 330}));
}

TEST_F(TimerTest, ChangedIntervalRestartsTheCountdownAndTheSameValueDoesNot) {
  timer_->SetInterval(100);
  timer_->SetEnabled(true);
  clock_.Advance(80);
  timer_->SetInterval(100);  // unchanged: keeps counting
  timer_->SetEnabled(true);  // unchanged: keeps counting
  clock_.Advance(40);        // t = 120
  EXPECT_EQ(ticks_, (std::vector<uint64_t>{100}));
  clock_.Advance(30);        // t = 150
  timer_->SetInterval(200);  // changed: restarts from now
  clock_.Advance(300);
  EXPECT_EQ(ticks_, (std::vector<uint64_t>{100, 350}));
}

TEST_F(TimerTest, TickAfterDisablingIsIgnored) {
  timer_->SetInterval(100);
  timer_->SetEnabled(true);
  // The handler disables a second timer whose tick is due at the same moment.
  TTimer& other = TComponent::Create<TTimer>(app_);
  other.SetInterval(100);
  int other_ticks = 0;
  other.OnTimer = [&](TObject*) { ++other_ticks; };
  timer_->OnTimer = [&](TObject*) { other.SetEnabled(false); };
  clock_.Advance(100);
  EXPECT_EQ(other_ticks, 0);
}

TEST_F(TimerTest, IntervalZeroNeverTicksUntilGivenAnInterval) {
  timer_->SetInterval(0);
  timer_->SetEnabled(true);
  clock_.Advance(10'000);
  EXPECT_TRUE(ticks_.empty());
  EXPECT_TRUE(timer_->Enabled());
  timer_->SetInterval(50);
  clock_.Advance(50);
  EXPECT_EQ(ticks_, (std::vector<uint64_t>{10'050}));
}

TEST_F(TimerTest, IntervalAbove2147483647CannotBeArmed) {
  timer_->SetInterval(4294967295u);  // disabled: stored, nothing armed
  EXPECT_THROW(
      {
        try {
          timer_->SetEnabled(true);
        } catch (const Exception& e) {
          EXPECT_STREQ(e.what(), "No timers available");
          throw;
        }
      },
      Exception);
  EXPECT_TRUE(timer_->Enabled());
  EXPECT_NO_THROW(timer_->SetEnabled(true));  // unchanged: nothing happens
  clock_.Advance(100'000);
  EXPECT_TRUE(ticks_.empty());

  // An enabled timer given such an interval fails the same way.
  timer_->SetInterval(10);
  EXPECT_THROW(timer_->SetInterval(2147483648u), Exception);
  clock_.Advance(100);
  EXPECT_TRUE(ticks_.empty());
  EXPECT_NO_THROW(timer_->SetInterval(2147483647u));
}

}  // namespace
