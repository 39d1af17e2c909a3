// Which of its sources the status line shows, as events come.
#include "umain/status_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The line writes through the first callback and asks for the key notice through the second, so a
// test sets key_notice_ first and then calls KeyNoticeChanged. Both callbacks capture this; line_
// is declared last so that the members they use exist before it and outlive it.
class StatusLineTest : public testing::Test {
 protected:
  std::vector<std::string> written_;
  std::string key_notice_;
  StatusLine line_{[this](const std::string& text) { written_.push_back(text); },
                   [this] { return key_notice_; }};

  // The last text written is the one on show. The placeholder tells a line that was never written
  // from one written empty, which the tests expect as "".
  std::string Shown() const { return written_.empty() ? "(nothing)" : written_.back(); }
};

TEST_F(StatusLineTest, ThePortScanOutranksEverythingUntilItsListIsTaken) {
  key_notice_ = "Ожидаем разрешения на ввод с клавиатуры…";
  line_.PortScanStarted();
  EXPECT_EQ(Shown(), "");  // nothing said before the first poll
  line_.KeyNoticeChanged();
  EXPECT_EQ(Shown(), "");
  line_.PortScanReading();
  EXPECT_EQ(Shown(), "Читаем порты....");
  line_.KeyNoticeChanged();
  EXPECT_EQ(Shown(), "Читаем порты....");
  line_.PortScanEnded("Нет доступа к /tmp/comwedge-ports/ttyACM0: недостаточно прав");
  EXPECT_EQ(Shown(), key_notice_);
}

TEST_F(StatusLineTest, RefusedDevicesShowWheneverNothingMoreUrgentIsSaid) {
  const std::string denied = "Нет доступа к /tmp/comwedge-ports/ttyACM0: недостаточно прав";
  line_.PortScanStarted();
  line_.PortScanEnded(denied);
  EXPECT_EQ(Shown(), denied);
  key_notice_ = "Ввод запрещён: рабочий стол не дал разрешения";
  line_.KeyNoticeChanged();
  EXPECT_EQ(Shown(), key_notice_);
  // With the notice empty, the line falls back to the refusal it was given at the end of the scan,
  // without being told it again.
  key_notice_.clear();
  line_.KeyNoticeChanged();
  EXPECT_EQ(Shown(), denied);
  line_.DeviceAway("COM1");
  EXPECT_EQ(Shown(), "COM1: устройство отключено, ждём его…");
  line_.DeviceWaitEnded();
  EXPECT_EQ(Shown(), denied);
}

TEST_F(StatusLineTest, ADeviceAwayKeepsItsWordUntilTheWaitEnds) {
  line_.PortScanStarted();
  line_.PortScanEnded("");
  EXPECT_EQ(Shown(), "");
  line_.DeviceAway("COM3");
  key_notice_ = "Ожидаем разрешения на ввод с клавиатуры…";
  line_.KeyNoticeChanged();
  EXPECT_EQ(Shown(), "COM3: устройство отключено, ждём его…");
  line_.DeviceWaitEnded();
  EXPECT_EQ(Shown(), key_notice_);
  // A wait that is not running ends without a word.
  const size_t writes = written_.size();
  // Counting the writes also catches a repeat of the same text, which Shown could not tell apart.
  line_.DeviceWaitEnded();
  EXPECT_EQ(written_.size(), writes);
}

}  // namespace
