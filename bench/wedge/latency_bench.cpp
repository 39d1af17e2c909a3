// Latency of one scan, from its last byte written to the port until its last
// key press reaches an X client's window: 13 digits and CR, typed by
//   - comwedge, the real Linux program (pause 10 ms, empty prefix/postfix);
//   - the floor, a bare XTest loop behind a tty read (xtest_floor.h);
//   - socat into `xdotool type`, at xdotool's default delay and at 0.
// The contenders take turns scan by scan, so that a busy moment of the
// machine falls on all of them alike; between scans a random quiet gap.
//
//   latency_bench <program> <port folder> <output folder> [scans]
//
// Prints p50 and p99 per contender and writes every sample to
// <output folder>/latency.csv (contender,scan,ms).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/wedge/raw_pty.h"
#include "bench/wedge/stats.h"
#include "bench/wedge/wedge_under_test.h"
#include "bench/wedge/xdotool_pipeline.h"
#include "bench/wedge/xtest_floor.h"
#include "tests/support/key_recorder.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Contender {
  std::string name;
  std::function<void(const std::string&)> send;
  std::vector<double> ms;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: latency_bench <program> <port folder> <output folder> [scans]\n");
    return 2;
  }
  const std::string out = argv[3];
  const int scans = argc > 4 ? std::atoi(argv[4]) : 200;

  bench::WedgeUnderTest wedge(argv[1], argv[2], out + "/latency-comwedge.log", "10");
  const std::string display = wedge.Session().DisplayName();
  bench::RawPty floor_line, default_line, zero_line;
  bench::XTestFloor floor(display, floor_line.SlavePath());
  bench::XdotoolPipeline default_pipe(display, default_line.SlavePath(), -1,
                                      out + "/latency-xdotool.log");
  bench::XdotoolPipeline zero_pipe(display, zero_line.SlavePath(), 0, out + "/latency-xdotool.log");
  // Made last, so that its window has the focus.
  test_support::KeyRecorder recorder(display);
  std::this_thread::sleep_for(1s);  // socat opens its tty

  serial_test::FakeLine& com1 = wedge.Session().Com1Line();
  Contender contenders[] = {
      {"comwedge", [&](const std::string& s) { com1.Write(s); }, {}},
      {"XTest floor", [&](const std::string& s) { floor_line.Write(s); }, {}},
      {"socat | xdotool type (default delay)",
       [&](const std::string& s) { default_line.Write(s); },
       {}},
      {"socat | xdotool type --delay 0", [&](const std::string& s) { zero_line.Write(s); }, {}},
  };

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> gap_ms(20, 60);
  const int warm_up = 3;
  for (int scan = -warm_up; scan < scans; ++scan) {
    for (Contender& c : contenders) {
      std::string bytes;
      for (int i = 0; i < 13; ++i) bytes += static_cast<char>('0' + digit(random));
      bytes += '\r';
      recorder.Clear();
      const auto start = Clock::now();
      c.send(bytes);
      const std::string typed = recorder.WaitForTextEnding("\r", 10s);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (typed != bytes) {
        std::fprintf(stderr, "%s typed \"%s\" for \"%s\"\n", c.name.c_str(), typed.c_str(),
                     bytes.c_str());
        return 1;
      }
      if (scan >= 0) c.ms.push_back(ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms(random)));
    }
  }

  std::ofstream csv(out + "/latency.csv");
  csv << "contender,scan,ms\n";
  std::printf("Latency of a 13-digit scan + CR, %d scans each (ms)\n", scans);
  std::printf("  %-38s %8s %8s %8s\n", "", "p50", "p99", "max");
  for (const Contender& c : contenders) {
    for (size_t i = 0; i < c.ms.size(); ++i) csv << c.name << ',' << i << ',' << c.ms[i] << '\n';
    std::printf("  %-38s %8.2f %8.2f %8.2f\n", c.name.c_str(), bench::Percentile(c.ms, 50),
                bench::Percentile(c.ms, 99), bench::Percentile(c.ms, 100));
  }
  const double wedge_p50 = bench::Percentile(contenders[0].ms, 50);
  std::printf("comwedge p50 / floor p50: %.2f (goal: at most 2)\n",
              wedge_p50 / bench::Percentile(contenders[1].ms, 50));
  std::printf("xdotool default p50 / comwedge p50: %.1f (goal: at least 10)\n",
              bench::Percentile(contenders[2].ms, 50) / wedge_p50);
  return 0;
}
