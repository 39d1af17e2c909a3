// The program on a headless KWin (KDE Plasma), typing into a GTK entry
// (Wayland backend) through the desktop's remote-desktop portal:
//   - scan latency: 13 digits and CR written to COM1 (pause 10 ms, empty
//     prefix and postfix) until the entry reports the whole line;
//   - key events per second through the portal: 600 scanner-sized chunks
//     through SendKeys from this process's own portal keys, until the entry
//     has them.
// Nothing else types on KWin here to compare with: wtype and the virtual
// keyboard are not offered there.
//
//   kwin_bench [scans]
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
#include "keyboard/key_service_owner.h"
#include "keyboard/keyboard.h"
#include "keyboard/portal/portal_keys.h"
#include "tests/wayland/client_kit.h"
#include "tests/wayland/kwin_compositor.h"
#include "tests/wayland/portal_user.h"
#include "tests/wayland/program_at_port.h"
#include "tests/wayland/program_window.h"
#include "tools/demo/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kCaption[] = "Режим клавиатуры COM сканера";
constexpr char kEntryTitle[] = "bench-entry";
constexpr char kScan[] = "4006381333931";

// Runs what the GLib main loop has to do (the portal keys' answers).
void Serve() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

double Ms(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int scans = argc > 1 ? std::atoi(argv[1]) : 100;
  if (!wayland_test::KwinCompositor::Installed()) {
    std::fprintf(stderr, "kwin_wayland or the KDE desktop portal is not installed\n");
    return 1;
  }
  wayland_test::KwinCompositor kwin("us");
  wayland_test::UseEnvironment(kwin.ClientEnvironment());
  wayland_test::PortalUser user(kwin.BusAddress());
  wayland_test::PipedEntry entry(GTK_ENTRY_LINES, kEntryTitle);
  wayland_test::ProgramAtPort program(COMWEDGE_KWIN_BENCH_PROGRAM, COMWEDGE_KWIN_BENCH_PORT_FOLDER,
                                      {}, kwin.Folder() + "/comwedge.log");
  if (!program.Com1Activity().WaitForOpenedThenQuiet(1500ms, 30s)) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  std::this_thread::sleep_for(1s);
  kwin.Focus(kCaption);
  wayland_test::OpenPortByKeyboard(user, "10");
  std::this_thread::sleep_for(1s);
  if (!program.PortHeld()) {
    std::fprintf(stderr, "the port did not open\n");
    return 1;
  }
  kwin.Focus(kEntryTitle);
  std::this_thread::sleep_for(300ms);

  std::vector<double> comwedge_ms;
  int wrong = 0;
  std::mt19937 random(18);
  std::uniform_int_distribution<int> gap_ms(20, 60);
  for (int scan = 0; scan < scans; ++scan) {
    const auto start = Clock::now();
    program.Com1().Write(std::string(kScan) + "\r");
    const std::optional<std::string> line = entry.NextLine(5s, Serve);
    if (line && *line == kScan) {
      comwedge_ms.push_back(Ms(Clock::now() - start));
    } else {
      ++wrong;
      std::fprintf(stderr, "scan %d: \"%s\"\n", scan, line.value_or("(none)").c_str());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms(random)));
  }
  std::printf("scan latency, %d scans of 13 digits and CR into a GTK entry on KWin (portal)\n",
              scans);
  std::printf("  comwedge: p50 %.2f ms, p99 %.2f ms (%d not exact)\n",
              bench::Percentile(comwedge_ms, 50), bench::Percentile(comwedge_ms, 99), wrong);

  // Key events per second: SendKeys through portal keys of this process's
  // own, once their session has started.
  std::unique_ptr<keyboard::portal::PortalKeys> own = keyboard::portal::PortalKeys::Connect();
  if (!own) {
    std::fprintf(stderr, "no portal keys\n");
    return 1;
  }
  keyboard::KeyServiceOwner owner(*own);
  own->PortOpened();
  const auto ready_by = Clock::now() + 20s;
  while (own->Stage() != keyboard::portal::Consent::Stage::kReady && Clock::now() < ready_by) {
    Serve();
    std::this_thread::sleep_for(5ms);
  }
  constexpr int kChunks = 600;
  const auto start = Clock::now();
  for (int chunk = 0; chunk < kChunks; ++chunk) SendKeys(std::string(kScan) + "\r");
  int exact = 0;
  for (int chunk = 0; chunk < kChunks; ++chunk) {
    const std::optional<std::string> line = entry.NextLine(30s, Serve);
    if (!line) break;
    if (*line == kScan) {
      ++exact;
    } else {
      std::fprintf(stderr, "chunk %d: \"%s\"\n", chunk, line->c_str());
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const int events = kChunks * 14 * 2;
  std::printf(
      "key events: %d chunks of 13 digits and CR through SendKeys, %d exact: %.0f events/s\n",
      kChunks, exact, events / seconds);
  own->PortClosed();
  Serve();
  return 0;
}
