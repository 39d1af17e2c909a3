// What typing on the X server tells the toolkit's own connection. The
// program types on the thread that reads that connection, so every notice a
// key event causes there waits until typing pauses: a long upper-case
// stream must cause none, or clicks and close requests queue behind them.
#include "fixture.h"

namespace gtk_test {
namespace {

struct NoticeCase {
  const char* name;
  const char* keysym;
  int taps;
  // Fewest and most notices the taps may leave for GDK.
  int fewest;
  int most;
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
  *os << c.name;
}

class KeyboardNoticesTest : public GtkTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(KeyboardNoticesTest, TapsFromAnotherClientLeaveOnlyLockAndGroupNoticesForTheToolkit) {
  const NoticeCase& c = GetParam();
  ShowForm();
  PumpFor(100ms);  // GDK reads what start-up left
  const int before = UnreadKeyboardStateNotices();
  TapKeyFromAnotherClient(c.keysym, c.taps);
  const int notices = UnreadKeyboardStateNotices() - before;
  EXPECT_GE(notices, c.fewest);
  EXPECT_LE(notices, c.most);
  PumpFor(100ms);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardNoticesTest,
                         ::testing::Values(
                             // Shift around each of 2,000 upper-case letters: nothing GDK needs.
                             NoticeCase{"Shift", "Shift_L", 2000, 0, 0},
                             // Caps Lock on and off: GDK still follows the locks (an even number
                             // of taps leaves it as it was).
                             NoticeCase{"CapsLock", "Caps_Lock", 2, 2, 4}),
                         [](const ::testing::TestParamInfo<NoticeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gtk_test
