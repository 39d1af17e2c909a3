// The program on a headless GNOME Shell with IBus running, typing into a
// GTK entry (an input-method client: the text goes as commits of the
// program's IBus engine, Return as mutter's remote-desktop key):
//   - scan latency: the 96-character URL with all 52 Latin letters and CR
//     written to COM1 (pause 10 ms, empty prefix and postfix) until the
//     entry reports the whole line, on a Russian desk (ru,us, ru active)
//     and on us alone, in the same run;
//   - characters per second: the URL's characters over the median latency.
//
//   gnome_bench [scans per layout list]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/wedge/stats.h"
#include "tests/keyboard/layout_payloads.h"
#include "tests/wayland/accessible_desktop.h"
#include "tests/wayland/client_kit.h"
#include "tests/wayland/gnome_shell_compositor.h"
#include "tests/wayland/program_at_port.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kCaption[] = "Режим клавиатуры COM сканера";
constexpr char kProgram[] = "comwedge_gnome_bench";  // its name on the accessibility bus
constexpr char kEntryTitle[] = "bench-entry";

double Ms(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Scans the URL `scans` times; prints latency and characters per second.
void Measure(wayland_test::ProgramAtPort& program, wayland_test::PipedEntry& entry, int scans,
             const char* desk) {
  const std::string& url = keyboard_test::kLatinUrl;
  std::vector<double> ms;
  int wrong = 0;
  std::mt19937 random(28);
  std::uniform_int_distribution<int> gap_ms(20, 60);
  for (int scan = 0; scan < scans; ++scan) {
    const auto start = Clock::now();
    program.Com1().Write(url + "\r");
    const std::optional<std::string> line = entry.NextLine(5s);
    if (line && *line == url) {
      ms.push_back(Ms(Clock::now() - start));
    } else {
      ++wrong;
      std::fprintf(stderr, "%s scan %d: \"%s\"\n", desk, scan, line.value_or("(none)").c_str());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms(random)));
  }
  const double p50 = bench::Percentile(ms, 50);
  std::printf("  %s: p50 %.2f ms, p99 %.2f ms, %.0f characters/s (%d not exact)\n", desk, p50,
              bench::Percentile(ms, 99), url.size() / (p50 / 1000.0), wrong);
}

}  // namespace

int main(int argc, char** argv) {
  const int scans = argc > 1 ? std::atoi(argv[1]) : 100;
  if (!wayland_test::GnomeShellCompositor::Installed()) {
    std::fprintf(stderr, "gnome-shell or ibus is not installed\n");
    return 1;
  }
  wayland_test::GnomeShellCompositor shell({"ru", "us"});
  wayland_test::UseEnvironment(shell.ClientEnvironment());
  wayland_test::PipedEntry entry(GTK_ENTRY_LINES, kEntryTitle);
  wayland_test::ProgramAtPort program(COMWEDGE_GNOME_BENCH_PROGRAM,
                                      COMWEDGE_GNOME_BENCH_PORT_FOLDER, {},
                                      shell.Folder() + "/comwedge.log");
  if (!program.Com1Activity().WaitForOpenedThenQuiet(1500ms, 30s)) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  const wayland_test::AccessibleDesktop accessible;
  const bool opened = wayland_test::WaitUntil(
      [&] {
        return accessible.SetTextAfterLabel(kProgram, kCaption, "Пауза:  ", "10") &&
               accessible.PressButton(kProgram, kCaption, "Открыть");
      },
      20s);
  if (!opened || !program.WaitForPort(true)) {
    std::fprintf(stderr, "the port did not open\n");
    return 1;
  }
  shell.Focus(kEntryTitle);
  std::this_thread::sleep_for(500ms);

  std::printf(
      "scan latency, %d scans each of the %zu-character URL and CR into a GTK entry on GNOME "
      "Shell 43 with IBus (mutter's remote desktop and the program's IBus engine)\n",
      scans, keyboard_test::kLatinUrl.size());
  Measure(program, entry, scans, "ru,us (ru active)");
  shell.UseSources({"us"}, 0);
  shell.Focus(kEntryTitle);
  std::this_thread::sleep_for(500ms);
  Measure(program, entry, scans, "us");
  return 0;
}
