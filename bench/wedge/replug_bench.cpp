// The real Linux program when its scanner is pulled out and plugged back:
// how long after the device's return the first key is typed (the scanner
// keeps sending one character every few milliseconds, so the figure is the
// time until the port is open again and reading), and the program's CPU
// time while it waits for a device that stays away.
//
//   replug_bench <program> <port folder> <output folder> [rounds] [seconds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/wedge/stats.h"
#include "bench/wedge/wedge_under_test.h"
#include "tests/reliability/replug.h"
#include "tests/support/key_recorder.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: replug_bench <program> <port folder> <output folder> [rounds] "
                 "[seconds]\n");
    return 2;
  }
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 20;
  const int seconds = argc > 5 ? std::atoi(argv[5]) : 30;
  bench::WedgeUnderTest wedge(argv[1], argv[2], std::string(argv[3]) + "/replug-comwedge.log",
                              "10");
  demo::Session& session = wedge.Session();
  test_support::KeyRecorder recorder(session.DisplayName());
  const std::string folder = session.PortFolder();

  std::vector<double> samples;
  for (int round = 0; round < rounds; ++round) {
    reliability::Unplug(session.Com1Line(), folder, "ttyACM0");
    // Away for 0.5 to 1.5 s, spread so that the returns fall at every point
    // of the program's once-a-second look.
    std::this_thread::sleep_for(500ms + std::chrono::milliseconds(round * 379 % 1000));
    session.Com1Line() = reliability::Replug(folder, "ttyACM0", /*hold_port=*/false);
    recorder.Clear();
    const Clock::time_point back = Clock::now();
    bool typed = false;
    while (Clock::now() - back < 10s) {
      session.Com1Line().TryWrite("1");
      if (recorder.WaitForKeyEvents(1, 5ms)) {
        typed = true;
        break;
      }
    }
    const double ms = Ms(Clock::now() - back);
    if (!typed) {
      std::printf("round %d: nothing typed within 10 s of the return\n", round + 1);
      return 1;
    }
    samples.push_back(ms);
    std::printf("round %2d: first key %.0f ms after the return\n", round + 1, ms);
    // Let what is still queued be typed before the next pull.
    std::this_thread::sleep_for(300ms);
  }

  reliability::Unplug(session.Com1Line(), folder, "ttyACM0");
  std::this_thread::sleep_for(2s);  // the loss noticed, the waiting begun
  const double before = bench::ProcessCpuSeconds(wedge.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = bench::ProcessCpuSeconds(wedge.Pid()) - before;
  session.Com1Line() = reliability::Replug(folder, "ttyACM0", /*hold_port=*/false);

  std::printf("Linux program, COM1's device pulled out and plugged back\n");
  std::printf(
      "  first key after the return, %d rounds: median %.0f ms, min %.0f, max %.0f "
      "(goal: median <= 1100 ms)\n",
      rounds, bench::Percentile(samples, 50), bench::Percentile(samples, 0.1),
      bench::Percentile(samples, 100));
  std::printf("  CPU while waiting for the device over %d s: %.3f s (goal: <= 0.05 s)\n", seconds,
              cpu);
  return 0;
}
