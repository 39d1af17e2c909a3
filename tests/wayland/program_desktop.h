// The program at a desktop, with everything the cases around it share: its
// COM1 (a pseudo-terminal in a folder of the test's own), the clients it
// types into (a GTK entry, and Chromium where it is installed), the user's
// keyboard; and the fixture whose cases run in order on one such desktop,
// made before the first case and ended after the last.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/serial/pty_folder.h"
#include "tests/wayland/compositor.h"
#include "tests/wayland/line_reader.h"
#include "tests/wayland/payload_scans.h"
#include "tools/demo/child_process.h"
#include "tools/demo/folder_link.h"
#include "tools/demo/port_watch.h"

namespace wayland_test {

inline constexpr char kCaption[] = "Режим клавиатуры COM сканера";
inline constexpr char kEntryTitle[] = "gtk-entry";
inline constexpr char kChromiumTitle[] = "chromium-entry";
inline constexpr char kChromium[] = "/usr/bin/chromium";

// Where the build put what the desktop runs.
struct ProgramDesktopFiles {
  std::string program;  // built to look for its ports in port_folder
  std::string port_folder;
  std::string entry_program;  // gtk_entry_lines
  std::string chromium_page;
  std::string output;  // the folder for the clients' logs
};

class ProgramDesktop {
 public:
  // Starts, in order, the ports, the clients, the program and the user's
  // keyboard at `compositor`; the logs are named with `log_prefix`.
  ProgramDesktop(std::unique_ptr<Compositor> compositor, const ProgramDesktopFiles& files,
                 const std::string& log_prefix);
  // Ends them the other way round, the compositor last.
  ~ProgramDesktop();
  ProgramDesktop(const ProgramDesktop&) = delete;
  ProgramDesktop& operator=(const ProgramDesktop&) = delete;

  Compositor& Desk() { return *compositor_; }
  DesktopKeyboard& User() { return *user_; }
  serial_test::FakeLine& Com1() { return ports_["ttyACM0"]; }
  const std::string& Com1Device() const { return com1_; }
  demo::DeviceActivity& Com1Activity() { return com1_activity_; }
  demo::ChildProcess& Program() { return program_; }
  LineReader& EntryLines() { return entry_lines_; }
  bool HasChromium() const { return chromium_.has_value(); }
  // The clients there are: the entry, then Chromium.
  std::vector<TypedClient> Clients();

 private:
  std::unique_ptr<Compositor> compositor_;
  serial_test::PtyFolder ports_;
  demo::FolderLink link_;
  std::string com1_;
  demo::DeviceActivity com1_activity_;
  demo::ChildProcess entry_;
  std::optional<demo::ChildProcess> chromium_;
  demo::ChildProcess program_;
  LineReader entry_lines_;
  std::optional<LineReader> chromium_lines_;
  std::unique_ptr<DesktopKeyboard> user_;
};

// The cases of one test program share one desktop, in order.
class ProgramDesktopTest : public testing::Test {
 protected:
  static void TearDownTestSuite() { desktop_.reset(); }

  static bool WaitForPort(bool held);
  static bool PortHeld();
  // Gives the client the focus, then each payload as one scan into it.
  static void ExpectEveryPayloadIn(
      const TypedClient& client,
      const std::function<std::string(const keyboard_test::Payload&)>& expected);
  // Why a case that needs Chromium is skipped without it.
  static std::string NoChromium();

  static std::unique_ptr<ProgramDesktop> desktop_;
};

}  // namespace wayland_test
