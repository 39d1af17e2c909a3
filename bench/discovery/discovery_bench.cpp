// Prints how long one port scan (COM1 to COM255) takes with no port and
// with all sixteen ports present, over a folder of pseudo-terminals.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lcl/application.h"
#include "lcl/headless/headless.h"
#include "tests/serial/pty_folder.h"
#include "umain/umain.h"

namespace {

const std::vector<std::string> kAllSixteen = {
    "ttyACM0", "ttyACM1", "ttyACM2", "ttyACM3", "ttyACM4", "ttyACM5", "ttyACM6", "ttyACM7",
    "ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB3", "ttyS0",   "ttyS1",   "ttyS2",   "ttyS3"};

// Milliseconds for one scan, from the thread's creation to its flag.
double ScanOnce(lcl::headless::HeadlessWidgetset& widgetset, std::string& ports) {
  const auto start = std::chrono::steady_clock::now();
  auto scan = std::make_unique<TComThread>();
  widgetset.WaitUntil([&] { return scan->Terminated(); }, std::chrono::seconds(60));
  const auto end = std::chrono::steady_clock::now();
  ports = scan->Ports();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

void Report(const char* label, const std::vector<std::string>& devices, int runs) {
  serial_test::PtyFolder folder(devices);
  TApplication app(lcl::CreateWidgetset());
  auto& widgetset = lcl::headless::Current();
  std::vector<double> times;
  std::string ports;
  for (int i = 0; i < runs; ++i) times.push_back(ScanOnce(widgetset, ports));
  std::sort(times.begin(), times.end());
  std::printf("%-10s runs=%d  median=%.1f ms  min=%.1f ms  max=%.1f ms  list=\"%s\"\n", label, runs,
              times[times.size() / 2], times.front(), times.back(), ports.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::printf("port scan: 255 probes over pseudo-terminals\n");
  Report("no port", {}, runs);
  Report("16 ports", kAllSixteen, runs);
  return 0;
}
