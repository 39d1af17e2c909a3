// A console check of the Windows backend under Wine: opens COM1 (which the
// driving script maps to a pseudo-terminal), prints every chunk announced
// until a line feed has come, closes the port and reports the CPU time the
// process used while the port sat idle. Output lines:
//   closed-idle-cpu <seconds over 2 s, before opening: the serving loop>
//   opened
//   idle-cpu <seconds over 2 s, port open>
//   chunk <count> <bytes as hex>      (one per announcement)
//   received <text up to the line feed>
//   closed
// Exit code 0 when everything worked, 1 otherwise.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "lcl/application.h"
#include "lcl/headless/headless.h"
#include "serial/backend.h"
#include "serial/cport.h"

namespace {

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

}  // namespace

int main() {
  serial::BackendOwner ports(serial::CreateBackend());
  TApplication app(lcl::CreateWidgetset());
  lcl::headless::HeadlessWidgetset& loop = lcl::headless::Current();
  TComPort port(nullptr);
  std::string received;
  port.OnRxChar = [&](TObject*, int32_t count) {
    std::string chunk;
    port.ReadStr(chunk, count);
    std::printf("chunk %d ", count);
    for (unsigned char c : chunk) std::printf("%02x", c);
    std::printf("\n");
    std::fflush(stdout);
    received += chunk;
  };
  try {
    const double closed_before = ProcessCpuSeconds();
    loop.WaitUntil([] { return false; }, std::chrono::seconds(2));
    std::printf("closed-idle-cpu %.3f\n", ProcessCpuSeconds() - closed_before);
    port.Open();
    std::printf("opened\n");
    std::fflush(stdout);

    const double before = ProcessCpuSeconds();
    loop.WaitUntil([&] { return !received.empty(); }, std::chrono::seconds(2));
    std::printf("idle-cpu %.3f\n", ProcessCpuSeconds() - before);
    std::fflush(stdout);

    const bool complete = loop.WaitUntil([&] { return received.find('\n') != std::string::npos; },
                                         std::chrono::seconds(20));
    std::printf("received %s\n", received.substr(0, received.find('\n')).c_str());
    port.Close();
    std::printf("closed\n");
    return complete ? 0 : 1;
  } catch (const std::exception& e) {
    std::printf("error %s\n", e.what());
    return 1;
  }
}
