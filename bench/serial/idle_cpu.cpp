// How much CPU an open port costs while nothing arrives: opens COM1 on a
// pseudo-terminal of its own, serves hand-offs as the main loop would for 10
// seconds, and prints the process's CPU time over that span (getrusage, all
// threads). The watcher should sleep in epoll the whole time; the figure is
// what the hand-off serving of the test widgetset and the watcher cost.
//
//   serial_idle_bench [seconds]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "lcl/application.h"
#include "lcl/headless/headless.h"
#include "serial/cport.h"
#include "tests/serial/pty_folder.h"

namespace {

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double IdleCpu(std::chrono::seconds span, bool open) {
  serial_test::PtyFolder folder({"ttyACM0"});
  TComPort port(nullptr);
  int announcements = 0;
  port.OnRxChar = [&](TObject*, int32_t) { ++announcements; };
  if (open) port.Open();
  const double before = ProcessCpuSeconds();
  // Serving as the main loop would: the test widgetset wakes every 5 ms.
  lcl::headless::Current().WaitUntil([] { return false; }, span);
  const double cpu = ProcessCpuSeconds() - before;
  port.Close();
  if (announcements != 0) std::printf("unexpected announcements: %d\n", announcements);
  return cpu;
}

}  // namespace

int main(int argc, char** argv) {
  const std::chrono::seconds span(argc > 1 ? std::atoi(argv[1]) : 10);
  TApplication app(lcl::CreateWidgetset());

  const double baseline = IdleCpu(span, false);
  const double open = IdleCpu(span, true);
  std::printf("idle span: %lld s\n", static_cast<long long>(span.count()));
  std::printf("CPU, port closed (serving loop only): %.4f s\n", baseline);
  std::printf("CPU, port open and idle:              %.4f s\n", open);
  std::printf("difference (watcher):                 %+.4f s\n", open - baseline);
  return 0;
}
