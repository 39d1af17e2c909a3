// A flood: upper-case text (every letter needs Shift) pushed into the port
// far faster than it can be typed, as a scanner that ignores the baud rate
// or a pasted file sends it. While it streams, "Закрыть" is clicked and the
// port opened again, round after round; at the end the window is closed.
// Figures: the time from each click to the port being let go, the
// characters typed after a click, the time from the close request to the
// port being let go and to the program's end, and the program's peak
// resident memory over the whole run.
//
//   flood_bench <program> <port folder> <output folder> [bytes] [letters] [rounds]
//
// `letters` is the alphabet sent ("upper" by default, "lower" to compare).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/wedge/stats.h"
#include "bench/wedge/wedge_under_test.h"
#include "tests/support/key_recorder.h"
#include "tools/demo/line_flood.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long the flood is typed before each close: long enough for whatever
// piles up to pile up.
constexpr auto kTypingBeforeClose = 5s;

// The peak resident memory of a process so far (VmHWM), in KiB.
long PeakResidentKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Follows a process's peak resident memory until it ends (its /proc entry
// goes with it, so the last figure is kept).
class PeakWatch {
 public:
  explicit PeakWatch(pid_t pid) : pid_(pid), thread_([this] { Run(); }) {}
  ~PeakWatch() {
    stop_ = true;
    thread_.join();
  }
  long Kib() const { return peak_; }

 private:
  void Run() {
    while (!stop_) {
      const long now = PeakResidentKib(pid_);
      if (now > peak_) peak_ = now;
      std::this_thread::sleep_for(50ms);
    }
  }

  const pid_t pid_;
  std::atomic<bool> stop_{false};
  std::atomic<long> peak_{0};
  std::thread thread_;
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Characters received so far: each letter is a press and a release, inside
// Shift's press and release when upper-case.
size_t Characters(const test_support::KeyRecorder& recorder, bool upper) {
  return recorder.KeyEvents() / (upper ? 4 : 2);
}

// Seconds until the program lets go of COM1, from now; nothing when it still
// holds it after a limit that only guards against a hang.
std::optional<double> SecondsUntilLetGo(demo::Session& session) {
  const auto start = Clock::now();
  while (demo::PortIsHeld(session.Com1Device())) {
    if (Clock::now() - start > 600s) return std::nullopt;
    std::this_thread::sleep_for(2ms);
  }
  return Seconds(Clock::now() - start);
}

// Waits until nothing more is typed for a while; the characters by then.
size_t TypedUntilQuiet(const test_support::KeyRecorder& recorder, bool upper) {
  size_t seen = Characters(recorder, upper);
  for (;;) {
    std::this_thread::sleep_for(500ms);
    const size_t now = Characters(recorder, upper);
    if (now == seen) return now;
    seen = now;
  }
}

void Report(const char* what, std::optional<double> seconds, const char* goal) {
  if (seconds) {
    std::printf("  %s: %.3f s%s\n", what, *seconds, goal);
  } else {
    std::printf("  %s: not within 600 s\n", what);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: flood_bench <program> <port folder> <output folder> [bytes] "
                 "[upper|lower] [rounds]\n");
    return 2;
  }
  const std::string out = argv[3];
  const size_t bytes = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 5'000'000;
  const bool upper = argc <= 5 || std::string(argv[5]) != "lower";
  const int rounds = argc > 6 ? std::atoi(argv[6]) : 5;

  bench::WedgeUnderTest wedge(argv[1], argv[2], out + "/flood-comwedge.log", "10");
  demo::Session& session = wedge.Session();
  const demo::WindowId window = session.MainWindow();
  test_support::KeyRecorder recorder(session.DisplayName());
  PeakWatch peak(wedge.Pid());
  demo::LineFlood flood(session.Com1Line(), demo::RandomLetters(bytes, upper));

  // "Закрыть" in the middle of the flood, then "Открыть" into the same
  // flood again, round after round.
  std::vector<double> close_seconds;
  size_t typed_first = 0, most_after_click = 0, most_late = 0;
  for (int round = 0; round < rounds; ++round) {
    if (round > 0) session.Screen().Click(window, demo::kOpenButton.x, demo::kOpenButton.y);
    std::this_thread::sleep_for(round == 0 ? kTypingBeforeClose : kTypingBeforeClose / 2);
    session.Screen().Click(window, demo::kCloseButton.x, demo::kCloseButton.y);
    const size_t typed_at_click = Characters(recorder, upper);
    const std::optional<double> seconds = SecondsUntilLetGo(session);
    if (!seconds) break;
    close_seconds.push_back(*seconds);
    const size_t typed_at_close = Characters(recorder, upper);
    most_after_click =
        std::max(most_after_click, TypedUntilQuiet(recorder, upper) - typed_at_click);
    most_late = std::max(most_late, Characters(recorder, upper) - typed_at_close);
    if (round == 0) typed_first = typed_at_click;
  }
  const bool all_closed = close_seconds.size() == static_cast<size_t>(rounds);

  // Open again into the same flood, then close the window.
  session.Screen().Click(window, demo::kOpenButton.x, demo::kOpenButton.y);
  std::this_thread::sleep_for(kTypingBeforeClose / 2);
  session.Screen().AskToClose(window);
  const auto asked = Clock::now();
  const std::optional<double> window_seconds = SecondsUntilLetGo(session);
  const std::optional<int> exit_code = session.Program().WaitForExit(600s);
  const double exit_seconds = Seconds(Clock::now() - asked);

  std::printf("Flood: %zu %s-case letters at full tty speed, typed %s\n", bytes,
              upper ? "upper" : "lower", upper ? "with Shift" : "without Shift");
  std::printf("  characters typed before the first click on Закрыть: %zu\n", typed_first);
  if (all_closed) {
    std::printf(
        "  Закрыть to port closed, %d rounds: median %.3f s, worst %.3f s (goal: at most "
        "0.2 s)\n",
        rounds, bench::Percentile(close_seconds, 50), bench::Percentile(close_seconds, 100));
  } else {
    std::printf("  Закрыть to port closed: not within 600 s in round %zu\n",
                close_seconds.size() + 1);
  }
  std::printf(
      "  characters typed after a click, at most: %zu, %zu of them reaching the window after "
      "the port had closed\n",
      most_after_click, most_late);
  Report("window closed to port closed", window_seconds, " (goal: at most 0.2 s)");
  if (exit_code) {
    std::printf("  window closed to program ended: %.3f s, exit code %d\n", exit_seconds,
                *exit_code);
  } else {
    std::printf("  window closed to program ended: still running after %.0f s\n", exit_seconds);
  }
  std::printf("  peak resident memory: %ld KiB (goal: at most 153600)\n", peak.Kib());
  std::printf("  characters sent into the port: %zu\n", flood.Sent());
  return all_closed && window_seconds && exit_code == 0 ? 0 : 1;
}
