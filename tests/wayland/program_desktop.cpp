/*
 * Brings up the clients, the program and a user's keyboard on one compositor, and gives the
 * fixture its helpers. Each child process gets the compositor's client environment and a log, and
 * the line readers take what a client received from that log. The port and payload helpers go
 * through desktop_, so a suite must fill it before its cases run.
 */
#include "tests/wayland/program_desktop.h"

#include <signal.h>

#include <filesystem>
#include <thread>

#include "tests/wayland/client_kit.h"

namespace wayland_test {

// Members initialise in declaration order, so FreshLog has run before entry_lines_ is given the
// same path.
ProgramDesktop::ProgramDesktop(std::unique_ptr<Compositor> compositor,
                               const ProgramDesktopFiles& files, const std::string& log_prefix)
    : compositor_(std::move(compositor)),
      entry_({files.entry_program, kEntryTitle}, compositor_->ClientEnvironment(),
             FreshLog(files.output, log_prefix + "gtk-entry.log")),
      entry_lines_(files.output + "/" + log_prefix + "gtk-entry.log") {
  // Without Chromium both optionals stay empty, and Clients then lists the entry alone.
  if (std::filesystem::exists(kChromium)) {
    const std::string log = FreshLog(files.output, log_prefix + "chromium.log");
    chromium_.emplace(ChromiumOnWayland(compositor_->Folder() + "/chromium", files.chromium_page),
                      compositor_->ClientEnvironment(), log);
    chromium_lines_.emplace(log);
  }
  program_ = std::make_unique<ProgramAtPort>(files.program, files.port_folder,
                                             compositor_->ClientEnvironment(),
                                             FreshLog(files.output, log_prefix + "comwedge.log"));
  // Must precede MakeUserKeyboard: a keyboard may find its compositor through this process's own
  // WAYLAND_DISPLAY.
  UseEnvironment(compositor_->ClientEnvironment());
  user_ = compositor_->MakeUserKeyboard();
}

ProgramDesktop::~ProgramDesktop() {
  // Keyboard and program end while the compositor still runs; compositor_, declared first, is
  // destroyed last.
  user_.reset();
  program_.reset();
  if (chromium_) kill(-chromium_->Pid(), SIGKILL);  // its helpers too
}

std::vector<TypedClient> ProgramDesktop::Clients() {
  std::vector<TypedClient> clients = {{kEntryTitle, entry_lines_, false}};
  if (chromium_lines_) clients.push_back({kChromiumTitle, *chromium_lines_, true});
  return clients;
}

std::unique_ptr<ProgramDesktop> ProgramDesktopTest::desktop_;

bool ProgramDesktopTest::WaitForPort(bool held) {
  return desktop_->AtPort().WaitForPort(held);
}

bool ProgramDesktopTest::PortHeld() {
  return desktop_->AtPort().PortHeld();
}

void ProgramDesktopTest::ExpectEveryPayloadIn(
    const TypedClient& client,
    const std::function<std::string(const keyboard_test::Payload&)>& expected) {
  desktop_->Desk().Focus(client.title);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ExpectEveryPayload(desktop_->AtPort().Com1(), client, expected);
}

std::string ProgramDesktopTest::NoChromium() {
  return std::string(kChromium) + " is not installed";
}

}  // namespace wayland_test
