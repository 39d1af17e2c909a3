#include "tools/demo/session.h"

#include <stdexcept>
#include <thread>

namespace demo {
namespace {

using namespace std::chrono_literals;

// Limits that only guard against a hang; everything normally takes far less.
constexpr auto kWindowLimit = 20s;
constexpr auto kScanLimit = 30s;
constexpr auto kOpenLimit = 10s;

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

}  // namespace

std::vector<std::string> ProgramEnvironment(const std::string& display_name) {
  return {"DISPLAY=" + display_name, "GDK_BACKEND=x11", "WAYLAND_DISPLAY", "NO_AT_BRIDGE=1",
          "GSETTINGS_BACKEND=memory"};
}

Session::Session(const SessionSettings& settings)
    : server_(settings.xvfb_arguments, settings.screen),
      // The program, another process, would find COM1 held by us.
      ports_({"ttyACM0"}, /*hold_ports=*/false),
      link_(settings.port_folder, ports_.path()),
      com1_device_(settings.port_folder + "/ttyACM0"),
      com1_activity_(com1_device_),
      program_({settings.program},
               Joined(ProgramEnvironment(server_.DisplayName()), settings.environment),
               settings.log),
      screen_(server_.DisplayName()) {}

WindowId Session::MainWindow() {
  if (main_window_ == 0) main_window_ = screen_.WaitForWindow(kCaption, kWindowLimit);
  if (main_window_ == 0) throw std::runtime_error("the program's window did not appear");
  return main_window_;
}

void Session::WaitForPortScan() {
  if (!com1_activity_.WaitForOpenedThenQuiet(1500ms, kScanLimit)) {
    throw std::runtime_error("the port scan did not open COM1, or did not end");
  }
}

void Session::OpenWithPrefixAndPostfix(const std::string& prefix, const std::string& postfix) {
  const WindowId window = MainWindow();
  screen_.Focus(window);
  screen_.Click(window, kPrefixField.x, kPrefixField.y);
  screen_.Type(prefix);
  screen_.Click(window, kPostfixField.x, kPostfixField.y);
  screen_.Type(postfix);
  screen_.Click(window, kOpenButton.x, kOpenButton.y);
  // Nothing here opens the port while the program may be opening it: the
  // program would find it held by us.
  const auto held = [&] { return ProcessHasOpen(program_.Pid(), com1_device_); };
  const auto deadline = std::chrono::steady_clock::now() + kOpenLimit;
  while (!held()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw std::runtime_error("the program did not open COM1 after a click on Открыть");
    }
    std::this_thread::sleep_for(20ms);
  }
  // An opening that finds the port held by someone else lets go of it
  // within milliseconds.
  std::this_thread::sleep_for(100ms);
  if (!held()) throw std::runtime_error("the program let go of COM1 right after opening it");
}

}  // namespace demo
