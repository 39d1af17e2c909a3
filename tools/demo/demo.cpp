// A short demonstration of the program on a virtual display, for machines
// without one: a pseudo-terminal stands in for a scanner on COM1, a small
// text window takes the focus, and the program's window is driven from
// outside (prefix, postfix, "Открыть") while a few scans are sent. Prints
// what arrived in the text window and where the picture of the window is,
// then closes everything.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tests/support/key_recorder.h"
#include "tools/demo/session.h"

// A library the program is started with (LD_PRELOAD), for a program file
// that was not built for the demo's port folder (see tests/package).
#ifndef COMWEDGE_DEMO_PRELOAD
#define COMWEDGE_DEMO_PRELOAD ""
#endif

namespace {

using namespace std::chrono_literals;

std::vector<std::string> PreloadEnvironment() {
  const std::string preload = COMWEDGE_DEMO_PRELOAD;
  if (preload.empty()) return {};
  // The preload takes the serial device names from the demo's folder.
  return {"LD_PRELOAD=" + preload,
          std::string("COMWEDGE_PRELOAD_DEVICE_FOLDER=") + COMWEDGE_DEMO_PORT_FOLDER};
}

// What the text window shows of the bytes it received, one line per scan.
std::string Visible(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\r') {
      shown += "<CR>";
    } else if (c == '\n') {
      shown += "<LF>";
    } else {
      shown += c;
    }
  }
  return shown;
}

int RunDemo() {
  const std::string prefix = "[";
  const std::string postfix = "]";
  demo::Session session({.program = COMWEDGE_DEMO_PROGRAM,
                         .port_folder = COMWEDGE_DEMO_PORT_FOLDER,
                         .log = COMWEDGE_DEMO_OUTPUT "/comwedge.log",
                         .xvfb_arguments = {},
                         .environment = PreloadEnvironment()});
  std::printf("virtual display %s; COM1 is a pseudo-terminal (%s)\n", session.DisplayName().c_str(),
              session.Com1Device().c_str());
  const demo::WindowId window = session.MainWindow();
  std::printf("window \"%s\" is up; waiting for its port scan\n", demo::kCaption);
  session.WaitForPortScan();
  std::printf("typing prefix \"%s\" and postfix \"%s\", clicking \"Открыть\"\n", prefix.c_str(),
              postfix.c_str());
  session.OpenWithPrefixAndPostfix(prefix, postfix);
  test_support::KeyRecorder text_window(session.DisplayName());
  std::printf("a text window has the focus; sending scans on COM1 (pause 1000 ms):\n");
  bool all_arrived = true;
  for (const std::string scan : {"4006381333931\r\n", "9780201379624\r\n", "5901234123457\r\n"}) {
    text_window.Clear();
    session.Com1Line().Write(scan);
    // The postfix comes once the pause after the scan's start has passed.
    const std::string arrived = text_window.WaitForTextEnding(postfix, 10s);
    all_arrived = all_arrived && arrived.ends_with(postfix);
    std::printf("  sent %-22s typed %s\n", Visible(scan).c_str(), Visible(arrived).c_str());
  }
  std::printf(
      "(a line feed maps to Ctrl+Return and only Shift is ever pressed, so it arrives as <CR>)\n");
  // Taken now, when the window has long been redrawn with the port open.
  const std::string picture = COMWEDGE_DEMO_OUTPUT "/comwedge-window.png";
  session.Screen().SavePng(window, picture);
  std::printf("picture of the window: %s\n", picture.c_str());

  session.Screen().AskToClose(window);
  const auto exit_code = session.Program().WaitForExit(10s);
  if (exit_code) {
    std::printf("window closed; the program ended with exit code %d\n", *exit_code);
  } else {
    std::printf("window closed, but the program did not end; stopping it\n");
  }
  return all_arrived && exit_code == 0 ? 0 : 1;
}

}  // namespace

int main() {
  try {
    return RunDemo();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demo failed: %s (program output: %s/comwedge.log)\n", error.what(),
                 COMWEDGE_DEMO_OUTPUT);
    return 1;
  }
}
