// Throughput: 1 MiB of printable ASCII pushed into the port as fast as the
// tty takes it, until the last character has arrived in an X client's
// window; the received text must equal the sent one byte for byte (nothing
// lost, doubled or reordered). comwedge (the real Linux program) against the
// floor (a bare XTest loop behind a tty read), in alternating rounds; the
// median round is reported.
//
//   throughput_bench <program> <port folder> <output folder> [bytes] [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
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

// Seconds until the recorder holds all of `text`; a negative number when
// what arrived differs (after printing where).
double Push(test_support::KeyRecorder& recorder, const std::string& text,
            const std::function<void(const std::string&)>& send, const char* name) {
  recorder.Clear();
  const auto start = Clock::now();
  send(text);
  const std::string ending = text.substr(text.size() - 64);
  std::string typed;
  for (auto last_growth = Clock::now(); Clock::now() - last_growth < 20s;) {
    const size_t before = typed.size();
    typed = recorder.WaitForTextEnding(ending, 1s);
    if (typed.size() >= text.size() && typed.ends_with(ending)) break;
    if (typed.size() != before) last_growth = Clock::now();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (typed == text) return seconds;
  size_t at = 0;
  while (at < typed.size() && at < text.size() && typed[at] == text[at]) ++at;
  std::fprintf(stderr, "%s: received %zu of %zu bytes, first difference at byte %zu\n", name,
               typed.size(), text.size(), at);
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
  std::vector<double> wedge_rates, floor_rates;
  bool whole = true;
  for (int round = 0; round < rounds; ++round) {
    const double w = Push(
        recorder, text, [&](const std::string& s) { com1.Write(s); }, "comwedge");
    const double f = Push(
        recorder, text, [&](const std::string& s) { floor_line.Write(s); }, "floor");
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
