#include "tests/reliability/process_stats.h"

#include <sys/resource.h>

#include <filesystem>

namespace reliability {
namespace {

int Entries(const char* folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

}  // namespace

int OpenFileDescriptors() {
  // The listing holds a descriptor of its own while it reads; it is there
  // on every call alike.
  return Entries("/proc/self/fd");
}

int Threads() {
  return Entries("/proc/self/task");
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace reliability
