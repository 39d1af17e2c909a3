// Throughput: 1 MiB of printable ASCII pushed into the port as fast as the
// tty takes it, until the last character has arrived in an X client's
// window; the received text must equal the sent one byte for byte (nothing
// lost, doubled or reordered). comwedge (the real Linux program) against the
// floor (a bare XTest loop behind a tty read), in alternating rounds; the
// median round is reported.
//
//   throughput_bench <program> <port folder> <output folder> [bytes] [rounds]
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/wedge/raw_pty.h"
#include "bench/wedge/stats.h"
#include "bench/wedge/wedge_under_test.h"
#include "bench/wedge/xtest_floor.h"
#include "tests/support/key_recorder.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string PrintableText(size_t size) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> character(0x20, 0x7E);
  std::string text;
  text.reserve(size);
  while (text.size() < size) text += static_cast<char>(character(random));
  return text;
}

// The key events that typing `text` takes under the server's layout: press
// and release, inside Shift's press and release where the key's first level
// is not the character.
size_t KeyEventsFor(const std::string& display_name, const std::string& text) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) throw std::runtime_error("cannot connect to " + display_name);
  size_t per_byte[256] = {};
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    const KeySym keysym = static_cast<KeySym>(byte);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    per_byte[byte] = XkbKeycodeToKeysym(display, code, 0, 0) == keysym ? 2 : 4;
  }
  XCloseDisplay(display);
  size_t events = 0;
  for (const char c : text) events += per_byte[static_cast<unsigned char>(c)];
  return events;
}

// Seconds until the recorder holds all of `text`; a negative number when
// what arrived differs (after printing where). The count of key events is
// polled every 2 ms rather than waited for: a waiter woken at every one of
// millions of events would take CPU from the contenders it measures.
double Push(test_support::KeyRecorder& recorder, const std::string& text, size_t events,
            const std::function<void(const std::string&)>& send, const char* name) {
  recorder.Clear();
  const auto start = Clock::now();
  send(text);
  size_t arrived = 0;
  for (auto last_growth = Clock::now(); arrived < events && Clock::now() - last_growth < 20s;) {
    std::this_thread::sleep_for(2ms);
    const size_t now = recorder.KeyEvents();
    if (now != arrived) last_growth = Clock::now();
    arrived = now;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string typed = recorder.Text();
  if (typed == text && arrived == events) return seconds;
  size_t at = 0;
  while (at < typed.size() && at < text.size() && typed[at] == text[at]) ++at;
  std::fprintf(
      stderr,
      "%s: received %zu of %zu bytes (%zu of %zu key events), first difference at byte %zu\n", name,
      typed.size(), text.size(), arrived, events, at);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: throughput_bench <program> <port folder> <output folder> [bytes] "
                 "[rounds]\n");
    return 2;
  }
  const std::string out = argv[3];
  const size_t bytes = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1 << 20;
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 3;

  bench::WedgeUnderTest wedge(argv[1], argv[2], out + "/throughput-comwedge.log", "10");
  const std::string display = wedge.Session().DisplayName();
  bench::RawPty floor_line;
  bench::XTestFloor floor(display, floor_line.SlavePath());
  test_support::KeyRecorder recorder(display);
  serial_test::FakeLine& com1 = wedge.Session().Com1Line();

  const std::string text = PrintableText(bytes);
  const size_t events = KeyEventsFor(display, text);
  std::vector<double> wedge_rates, floor_rates;
  bool whole = true;
  for (int round = 0; round < rounds; ++round) {
    const double w = Push(
        recorder, text, events, [&](const std::string& s) { com1.Write(s); }, "comwedge");
    const double f = Push(
        recorder, text, events, [&](const std::string& s) { floor_line.Write(s); }, "floor");
    whole = whole && w > 0 && f > 0;
    if (w > 0) wedge_rates.push_back(static_cast<double>(bytes) / w);
    if (f > 0) floor_rates.push_back(static_cast<double>(bytes) / f);
  }
  std::printf("Throughput: %zu printable bytes, median of %d rounds (characters/s)\n", bytes,
              rounds);
  const double w = bench::Percentile(wedge_rates, 50);
  const double f = bench::Percentile(floor_rates, 50);
  std::printf("  %-12s %10.0f\n  %-12s %10.0f\n", "comwedge", w, "XTest floor", f);
  std::printf("every round received byte for byte: %s\n", whole ? "yes" : "NO");
  std::printf("comwedge / floor: %.2f (goal: at least 0.80)\n", w / f);
  return whole ? 0 : 1;
}
