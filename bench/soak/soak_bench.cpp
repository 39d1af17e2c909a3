// The window for minutes on end (10 unless told) with a scanner that sends a
// numbered scan every 1-20 ms, while the user opens and closes the port at
// random moments. The window runs on the headless widgetset with the
// recording key fake, the port on a pseudo-terminal: the serial layer, the
// hand-off and the handlers are the real ones. Afterwards every scan must
// have been typed whole, once and in order, or not at all because the port
// was closed before it could be handed over.
//
//   soak_bench [seconds]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "bench/soak/scan_log.h"
#include "keyboard/fake/fake_keys.h"
#include "lcl/application.h"
#include "lcl/headless/headless.h"
#include "tests/serial/pty_folder.h"
#include "umain/umain.h"

namespace {

using namespace std::chrono_literals;
using soak::Clock;

int Entries(const char* folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const std::chrono::seconds span(argc > 1 ? std::atoi(argv[1]) : 600);
  serial_test::PtyFolder ports({"ttyACM0"});
  TApplication app(lcl::CreateWidgetset());
  lcl::headless::HeadlessWidgetset& ui = lcl::headless::Current();
  app.CreateForm(Form1);
  if (!ui.WaitUntil([] { return ComThread && ComThread->Terminated(); }, 30s)) return 1;
  ui.Advance(600);  // the poll that fills the port list
  auto click = [](TControl* button) { lcl::headless::PeerOf(*button).UserClick(); };
  lcl::headless::PeerOf(*Form1->edtDelay).UserType("50");
  keyboard::fake::Keys().Clear();
  const int descriptors = Entries("/proc/self/fd");
  const int threads = Entries("/proc/self/task");

  std::mutex sent_mutex;
  std::vector<Clock::time_point> sent_at;
  std::atomic<bool> stop{false};
  std::thread scanner([&] {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> gap_us(1000, 20000);
    serial_test::FakeLine& line = ports["ttyACM0"];
    for (uint32_t sequence = 0; !stop; ++sequence) {
      {
        const std::lock_guard lock(sent_mutex);
        sent_at.push_back(Clock::now());
      }
      line.Write(soak::ScanText(sequence));
      std::this_thread::sleep_for(std::chrono::microseconds(gap_us(random)));
    }
  });

  std::mt19937 random(2);
  std::uniform_int_distribution<int> hold_ms(0, 400);
  std::vector<soak::Interval> open;
  std::string typed;
  size_t opens = 0, failed_clicks = 0;
  const auto end = Clock::now() + span;
  while (Clock::now() < end) {
    click(Form1->Button1);
    if (!Form1->ComPort->Connected()) ++failed_clicks;
    ++opens;
    const auto opened = Clock::now();
    ui.WaitUntil([] { return false; }, std::chrono::milliseconds(hold_ms(random)));
    const auto closing = Clock::now();
    click(Form1->Button2);
    if (Form1->ComPort->Connected()) ++failed_clicks;
    open.push_back({opened, closing});
    ui.Advance(200);  // let scans end with their (empty) postfix
    // Closed for a while, with the scanner still sending.
    ui.WaitUntil([] { return false; }, std::chrono::milliseconds(hold_ms(random) / 4));
    typed += keyboard::fake::Keys().Lookups();
    keyboard::fake::Keys().Clear();
  }
  stop = true;
  scanner.join();

  const soak::Verdict v = soak::Judge(typed, sent_at, open, 50ms);
  std::printf("Soak: %lld s of scans (one every 1-20 ms), port opened and closed at random\n",
              static_cast<long long>(span.count()));
  std::printf("  openings and closes:              %zu (refused: %zu)\n", opens, failed_clicks);
  std::printf("  scans sent:                       %zu\n", v.sent);
  std::printf("  typed whole, once, in order:      %zu\n", v.typed);
  std::printf("  not typed, sent while closed:     %zu\n", v.dropped_while_closed);
  std::printf("  not typed, sent <50 ms before a close: %zu\n", v.dropped_at_close);
  std::printf("  lost (sent while open):           %zu\n", v.lost);
  std::printf("  typed in part or garbled:         %zu\n", v.broken);
  std::printf("  typed twice or out of order:      %zu\n", v.repeated);
  std::printf("  descriptors before/after:         %d/%d\n", descriptors, Entries("/proc/self/fd"));
  std::printf("  threads before/after:             %d/%d\n", threads, Entries("/proc/self/task"));
  std::printf("verdict: %s\n", v.Clean() ? "clean" : "FAULTS");
  return v.Clean() ? 0 : 1;
}
