// The real Linux program at rest with COM1 open and nothing arriving: its
// CPU time over a span (30 s unless told), and its resident memory once it
// has started and opened the port.
//
//   idle_bench <program> <port folder> <output folder> [seconds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/wedge/wedge_under_test.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: idle_bench <program> <port folder> <output folder> [seconds]\n");
    return 2;
  }
  const int seconds = argc > 4 ? std::atoi(argv[4]) : 30;
  bench::WedgeUnderTest wedge(argv[1], argv[2], std::string(argv[3]) + "/idle-comwedge.log", "10");
  // Let the start-up settle (the port scan's thread, GTK's first frames).
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long resident = bench::ResidentKib(wedge.Pid());
  const double before = bench::ProcessCpuSeconds(wedge.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = bench::ProcessCpuSeconds(wedge.Pid()) - before;
  std::printf("Linux program, COM1 open, nothing arriving\n");
  std::printf("  CPU over %d s: %.2f s (goal: 0.00)\n", seconds, cpu);
  std::printf("  resident memory after start: %ld KiB\n", resident);
  return 0;
}
