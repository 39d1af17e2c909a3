// The program on a headless sway, typing into a GTK entry (Wayland backend)
// through the compositor's virtual keyboard:
//   - scan latency: 13 digits and CR written to COM1 (pause 10 ms, empty
//     prefix and postfix) until the entry reports the whole line, against
//     wtype typing the same line (from its start: it makes a keyboard of its
//     own for every text), taking turns scan by scan;
//   - key events per second of the virtual keyboard: 600 scanner-sized
//     chunks through SendKeys from this process, until the entry has them.
//
//   sway_bench [scans]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/wedge/stats.h"
#include "keyboard/keyboard.h"
#include "tests/wayland/client_kit.h"
#include "tests/wayland/program_at_port.h"
#include "tests/wayland/program_window.h"
#include "tests/wayland/sway_compositor.h"
#include "tests/wayland/user_keyboard.h"
#include "tools/demo/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kCaption[] = "Режим клавиатуры COM сканера";
constexpr char kEntryTitle[] = "bench-entry";
constexpr char kScan[] = "4006381333931";

double Ms(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int scans = argc > 1 ? std::atoi(argv[1]) : 100;
  wayland_test::SwayCompositor sway;
  wayland_test::UseEnvironment(sway.ClientEnvironment());
  wayland_test::PipedEntry entry(GTK_ENTRY_LINES, kEntryTitle);
  wayland_test::ProgramAtPort program(COMWEDGE_SWAY_BENCH_PROGRAM, COMWEDGE_SWAY_BENCH_PORT_FOLDER,
                                      {}, sway.Folder() + "/comwedge.log");
  if (!sway.WaitForWindow(kCaption, 20s) || !sway.WaitForWindow(kEntryTitle, 20s) ||
      !program.Com1Activity().WaitForOpenedThenQuiet(1500ms, 30s)) {
    std::fprintf(stderr, "the program or the entry did not start\n");
    return 1;
  }
  wayland_test::UserKeyboard user;
  sway.Focus(kCaption);
  std::this_thread::sleep_for(300ms);
  wayland_test::OpenPortByKeyboard(user, "10");
  std::this_thread::sleep_for(1s);
  if (!program.PortHeld()) {
    std::fprintf(stderr, "the port did not open\n");
    return 1;
  }
  sway.Focus(kEntryTitle);
  std::this_thread::sleep_for(300ms);

  std::vector<double> comwedge_ms, wtype_ms;
  int wrong_comwedge = 0, wrong_wtype = 0;
  std::mt19937 random(18);
  std::uniform_int_distribution<int> gap_ms(20, 60);
  for (int scan = 0; scan < scans; ++scan) {
    auto start = Clock::now();
    program.Com1().Write(std::string(kScan) + "\r");
    std::optional<std::string> line = entry.NextLine(5s);
    if (line && *line == kScan) {
      comwedge_ms.push_back(Ms(Clock::now() - start));
    } else {
      ++wrong_comwedge;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms(random)));

    start = Clock::now();
    {
      demo::ChildProcess wtype({"/usr/bin/wtype", kScan, "-k", "Return", "-s", "200"}, {},
                               sway.Folder() + "/wtype.log");
      line = entry.NextLine(2s);
      wtype.WaitForExit(2s);
    }
    if (line && *line == kScan) {
      wtype_ms.push_back(Ms(Clock::now() - start));
    } else {
      if (++wrong_wtype == 1) {
        std::fprintf(stderr, "wtype: \"%s\" %s\n", line.value_or("(none)").c_str(),
                     wayland_test::ReadWholeFile(sway.Folder() + "/wtype.log").c_str());
      }
      if (!line) {
        user.Return();  // its Return was lost: the entry is emptied
        line = entry.NextLine(1s);
        if (wrong_wtype == 1)
          std::fprintf(stderr, "wtype left: \"%s\"\n", line.value_or("(none)").c_str());
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms(random)));
  }
  std::printf("scan latency, %d scans of 13 digits and CR into a GTK entry on sway\n", scans);
  std::printf("  comwedge: p50 %.2f ms, p99 %.2f ms (%d not exact)\n",
              bench::Percentile(comwedge_ms, 50), bench::Percentile(comwedge_ms, 99),
              wrong_comwedge);
  std::printf("  wtype:    p50 %.2f ms, p99 %.2f ms (%d lost a key or its line)\n",
              bench::Percentile(wtype_ms, 50), bench::Percentile(wtype_ms, 99), wrong_wtype);
  if (!wtype_ms.empty()) {
    std::printf("  comwedge p50 / wtype p50: %.2fx\n",
                bench::Percentile(comwedge_ms, 50) / bench::Percentile(wtype_ms, 50));
  }

  // Key events per second: SendKeys from this process's own virtual keyboard.
  constexpr int kChunks = 600;
  const auto start = Clock::now();
  for (int chunk = 0; chunk < kChunks; ++chunk) SendKeys(std::string(kScan) + "\r");
  int exact = 0;
  for (int chunk = 0; chunk < kChunks; ++chunk) {
    std::optional<std::string> line = entry.NextLine(10s);
    if (!line) break;
    if (*line == kScan) ++exact;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const int events = kChunks * 14 * 2;
  std::printf(
      "key events: %d chunks of 13 digits and CR through SendKeys, %d exact: %.0f events/s\n",
      kChunks, exact, events / seconds);
  return 0;
}
