// The program on a headless KWin (KDE Plasma), typing into a GTK entry
// (Wayland backend) by both of its routes there, one KWin each, in one run:
// the desktop's remote-desktop portal (the program without its desktop
// entry), and KWin's own fake input (the program and this benchmark granted
// it through the program's desktop entry, as an install is):
//   - scan latency: 13 digits and CR written to COM1 (pause 10 ms, empty
//     prefix and postfix) until the entry reports the whole line;
//   - key events per second: 600 scanner-sized chunks through SendKeys from
//     this process's own keys of that route, until the entry has them;
//   - fake input only: the 96-character URL with all 52 Latin letters, 100
//     times through SendKeys, on us and on ru,us with ru active (every
//     letter on the layout switched to and back), twenty at a time taking
//     turns, in characters per second.
// wtype and the virtual keyboard are not offered on KWin; sway_bench
// measures the virtual keyboard to compare with.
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
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/wedge/stats.h"
#include "keyboard/key_service_owner.h"
#include "keyboard/keyboard.h"
#include "keyboard/kwin/fake_input_keys.h"
#include "keyboard/portal/portal_keys.h"
#include "tests/keyboard/layout_payloads.h"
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

// The program on `kwin` with its port open by keyboard and the entry
// focused; nothing when it did not get there.
std::unique_ptr<wayland_test::ProgramAtPort> ProgramWithOpenPort(
    const wayland_test::KwinCompositor& kwin, wayland_test::PortalUser& user) {
  auto program = std::make_unique<wayland_test::ProgramAtPort>(
      COMWEDGE_KWIN_BENCH_PROGRAM, COMWEDGE_KWIN_BENCH_PORT_FOLDER, std::vector<std::string>{},
      kwin.Folder() + "/comwedge.log");
  if (!program->Com1Activity().WaitForOpenedThenQuiet(1500ms, 30s)) {
    std::fprintf(stderr, "the program did not start\n");
    return nullptr;
  }
  std::this_thread::sleep_for(1s);
  kwin.Focus(kCaption);
  wayland_test::OpenPortByKeyboard(user, "10");
  std::this_thread::sleep_for(1s);
  if (!program->PortHeld()) {
    std::fprintf(stderr, "the port did not open\n");
    return nullptr;
  }
  kwin.Focus(kEntryTitle);
  std::this_thread::sleep_for(300ms);
  return program;
}

void ScanLatency(wayland_test::ProgramAtPort& program, wayland_test::PipedEntry& entry, int scans,
                 const char* route) {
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
  std::printf("scan latency, %d scans of 13 digits and CR into a GTK entry on KWin (%s)\n", scans,
              route);
  std::printf("  comwedge: p50 %.2f ms, p99 %.2f ms (%d not exact)\n",
              bench::Percentile(comwedge_ms, 50), bench::Percentile(comwedge_ms, 99), wrong);
}

// `chunks` times `text` and CR through SendKeys with the keys in use, until
// the entry has them all; the seconds it took, and how many were exact.
std::pair<double, int> TypeChunks(wayland_test::PipedEntry& entry, const std::string& text,
                                  int chunks) {
  const auto start = Clock::now();
  for (int chunk = 0; chunk < chunks; ++chunk) SendKeys(text + "\r");
  int exact = 0;
  for (int chunk = 0; chunk < chunks; ++chunk) {
    const std::optional<std::string> line = entry.NextLine(30s, Serve);
    if (!line) break;
    if (*line == text) {
      ++exact;
    } else {
      std::fprintf(stderr, "chunk %d: \"%s\"\n", chunk, line->c_str());
    }
  }
  return {std::chrono::duration<double>(Clock::now() - start).count(), exact};
}

void KeyEvents(wayland_test::PipedEntry& entry, const char* route) {
  constexpr int kChunks = 600;
  const auto [seconds, exact] = TypeChunks(entry, kScan, kChunks);
  const int events = kChunks * 14 * 2;
  std::printf(
      "key events (%s): %d chunks of 13 digits and CR through SendKeys, %d exact: %.0f "
      "events/s\n",
      route, kChunks, exact, events / seconds);
}

// The portal: the program without its desktop entry falls back to it.
bool PortalRoute(int scans) {
  wayland_test::KwinCompositor kwin("us");
  wayland_test::UseEnvironment(kwin.ClientEnvironment());
  wayland_test::PortalUser user(kwin.BusAddress());
  wayland_test::PipedEntry entry(GTK_ENTRY_LINES, kEntryTitle);
  {
    const auto program = ProgramWithOpenPort(kwin, user);
    if (!program) return false;
    ScanLatency(*program, entry, scans, "portal");
  }
  // Portal keys of this process's own, once their session has started.
  std::unique_ptr<keyboard::portal::PortalKeys> own = keyboard::portal::PortalKeys::Connect();
  if (!own) {
    std::fprintf(stderr, "no portal keys\n");
    return false;
  }
  keyboard::KeyServiceOwner owner(*own);
  own->PortOpened();
  const auto ready_by = Clock::now() + 20s;
  while (own->Stage() != keyboard::portal::Consent::Stage::kReady && Clock::now() < ready_by) {
    Serve();
    std::this_thread::sleep_for(5ms);
  }
  KeyEvents(entry, "portal");
  own->PortClosed();
  Serve();
  return true;
}

// KWin's fake input, granted to the program and to this process.
bool FakeInputRoute(int scans) {
  const std::string program_path = std::filesystem::canonical(COMWEDGE_KWIN_BENCH_PROGRAM).string();
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  wayland_test::KwinCompositor kwin("us", {program_path, self});
  wayland_test::UseEnvironment(kwin.ClientEnvironment());
  wayland_test::PortalUser user(kwin.BusAddress());
  wayland_test::PipedEntry entry(GTK_ENTRY_LINES, kEntryTitle);
  {
    const auto program = ProgramWithOpenPort(kwin, user);
    if (!program) return false;
    ScanLatency(*program, entry, scans, "fake input");
  }
  std::unique_ptr<keyboard::kwin::FakeInputKeys> own = keyboard::kwin::FakeInputKeys::Connect();
  if (!own) {
    std::fprintf(stderr, "KWin granted no fake input\n");
    return false;
  }
  keyboard::KeyServiceOwner owner(*own);
  kwin.Focus(kEntryTitle);
  std::this_thread::sleep_for(300ms);
  KeyEvents(entry, "fake input");

  // Taking turns, five rounds of twenty on each list, so that the load of
  // a shared machine weighs on both alike.
  constexpr int kRounds = 5, kUrlsPerRound = 20;
  const std::string& url = keyboard_test::kLatinUrl;
  double us_seconds = 0, ru_seconds = 0;
  int us_exact = 0, ru_exact = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (const bool russian : {false, true}) {
      kwin.SetLayouts(russian ? "ru,us" : "us", 0);
      kwin.Focus(kEntryTitle);
      std::this_thread::sleep_for(300ms);
      const auto [seconds, exact] = TypeChunks(entry, url, kUrlsPerRound);
      (russian ? ru_seconds : us_seconds) += seconds;
      (russian ? ru_exact : us_exact) += exact;
    }
  }
  const int urls = kRounds * kUrlsPerRound;
  const double characters = urls * (url.size() + 1.0);
  std::printf(
      "URL of %zu characters and CR, %d times through SendKeys (fake input), taking turns:\n"
      "  us: %d exact, %.0f characters/s; ru,us with ru active: %d exact, %.0f characters/s "
      "(%.2f of us)\n",
      url.size(), urls, us_exact, characters / us_seconds, ru_exact, characters / ru_seconds,
      us_seconds / ru_seconds);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int scans = argc > 1 ? std::atoi(argv[1]) : 100;
  if (!wayland_test::KwinCompositor::Installed()) {
    std::fprintf(stderr, "kwin_wayland or the KDE desktop portal is not installed\n");
    return 1;
  }
  if (!PortalRoute(scans)) return 1;
  if (!FakeInputRoute(scans)) return 1;
  return 0;
}
