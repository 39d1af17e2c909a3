// "Закрыть" while the device sends as fast as the line takes it, again and
// again: every close must return, and leave no descriptor or thread behind.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/reliability/process_stats.h"
#include "tests/umain/window_fixture.h"

namespace window_test {
namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 300;
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz";

// Sends the alphabet over and over, without a pause, until stopped. While
// the port is closed the tty's queue fills and the writer waits for room.
class Stream {
 public:
  explicit Stream(serial_test::FakeLine& line)
      : thread_([this, &line](std::stop_token stop) { Run(line, stop); }) {}

 private:
  static void Run(serial_test::FakeLine& line, const std::stop_token& stop) {
    std::string block;
    while (block.size() < 4096 + kAlphabet.size()) block += kAlphabet;
    size_t at = 0;
    while (!stop.stop_requested()) {
      const size_t sent = line.TryWrite(std::string_view(block).substr(at, 4096));
      if (sent == 0) std::this_thread::sleep_for(100us);
      at = (at + sent) % kAlphabet.size();
    }
  }
  std::jthread thread_;
};

// Whether each letter follows the one before it in the endless alphabet:
// within one opening, nothing was lost, doubled or reordered.
bool Contiguous(const std::string& text) {
  for (size_t i = 1; i < text.size(); ++i) {
    const size_t before = kAlphabet.find(text[i - 1]);
    if (before == std::string_view::npos || text[i] != kAlphabet[(before + 1) % kAlphabet.size()]) {
      return false;
    }
  }
  return true;
}

class CloseDuringStreamTest : public WindowTest {};

TEST_F(CloseDuringStreamTest, NeitherHangsNorLeaksADescriptorOrThread) {
  StartWithOpenPort();
  Click(Form1->Button2);
  const int descriptors = reliability::OpenFileDescriptors();
  const int threads = reliability::Threads();
  {
    Stream stream(devices_["ttyACM0"]);
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      ClearKeys();
      Click(Form1->Button1);
      ASSERT_TRUE(Form1->ComPort->Connected());
      // Close at varied moments: at once, or after some chunks were typed.
      const size_t wanted = static_cast<size_t>(round % 4) * 700;
      if (wanted > 0) {
        ASSERT_TRUE(widgetset_.WaitUntil([&] { return Typed().size() >= wanted; }, 10s));
      }
      Click(Form1->Button2);
      ASSERT_FALSE(Form1->ComPort->Connected());
      ASSERT_TRUE(Boxes().empty());
      ASSERT_TRUE(Contiguous(Typed())) << Typed();
    }
  }
  EXPECT_EQ(reliability::OpenFileDescriptors(), descriptors);
  EXPECT_EQ(reliability::Threads(), threads);
}

}  // namespace
}  // namespace window_test
