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

#include "tests/wayland/compositor.h"
#include "tests/wayland/line_reader.h"
#include "tests/wayland/payload_scans.h"
#include "tests/wayland/program_at_port.h"
#include "tools/demo/child_process.h"

namespace wayland_test {

inline constexpr char kCaption[] = "Режим клавиатуры COM сканера";
inline constexpr char kEntryTitle[] = "gtk-entry";
inline constexpr char kChromiumTitle[] = "chromium-entry";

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
  // Starts, in order, the clients, the program with its port and the
  // user's keyboard at `compositor`; the logs are named with `log_prefix`.
  ProgramDesktop(std::unique_ptr<Compositor> compositor, const ProgramDesktopFiles& files,
                 const std::string& log_prefix);
  // Ends them the other way round, the compositor last.
  ~ProgramDesktop();
  ProgramDesktop(const ProgramDesktop&) = delete;
  ProgramDesktop& operator=(const ProgramDesktop&) = delete;

  Compositor& Desk() { return *compositor_; }
  DesktopKeyboard& User() { return *user_; }
  ProgramAtPort& AtPort() { return *program_; }
  LineReader& EntryLines() { return entry_lines_; }
  bool HasChromium() const { return chromium_.has_value(); }
  // The clients there are: the entry, then Chromium.
  std::vector<TypedClient> Clients();

 private:
  std::unique_ptr<Compositor> compositor_;
  demo::ChildProcess entry_;
  std::optional<demo::ChildProcess> chromium_;
  LineReader entry_lines_;
  std::optional<LineReader> chromium_lines_;
  std::unique_ptr<ProgramAtPort> program_;  // after Chromium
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
