/*
 * Runs a headless sway as an unprivileged user in a temporary folder and controls it through
 * swaymsg. Construction makes the folder, then the runtime folder and configuration inside it,
 * then starts sway. Start finds the IPC socket by sway's pid, and Message passes that path to
 * swaymsg for window waits, focus and layouts. The folders outlive each sway process, so Stop and
 * Start can follow one another on one object.
 */
#include "tests/wayland/sway_compositor.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/wayland/client_kit.h"
#include "tests/wayland/user_keyboard.h"

namespace wayland_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The same number is written out in SwayCommand and in the socket prefix in Start; the three must
// agree.
constexpr uid_t kNobody = 65534;

std::string MakeFolder() {
  // mkdtemp replaces the X's in place, so the string returned is the folder's real path.
  std::string pattern = (fs::temp_directory_path() / "comwedge-sway-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Private to nobody, as a runtime folder must be; root reads it anyway.
  if (chown(pattern.c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown failed");
  return pattern;
}

std::string MakeRuntime(const std::string& folder) {
  const std::string runtime = folder + "/run";
  fs::create_directory(runtime);
  // Set apart from the creation, so that the umask has no say in the mode.
  chmod(runtime.c_str(), 0700);
  if (chown(runtime.c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown failed");
  std::ofstream(folder + "/config") << "output HEADLESS-1 resolution 1280x800\n";
  return runtime;
}

// setpriv and env each replace themselves with the next command, so the pid of the child stays the
// pid of sway, which Start relies on. "env -i" keeps the test's own display variables from sway.
std::vector<std::string> SwayCommand(const std::string& folder, const std::string& runtime) {
  return {"/usr/bin/setpriv",    "--reuid=65534",         "--regid=65534",
          "--clear-groups",      "/usr/bin/env",          "-i",
          "PATH=/usr/bin:/bin",  "HOME=" + folder,        "XDG_RUNTIME_DIR=" + runtime,
          "LANG=C.UTF-8",        "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
          "WLR_RENDERER=pixman", "/usr/bin/sway",         "-c",
          folder + "/config"};
}

// The output of a command run with `environment` added, and its exit code.
std::pair<std::string, int> Run(const std::vector<std::string>& argv,
                                const std::vector<std::string>& environment,
                                const std::string& output_path) {
  // Output left by an earlier run must not be read as this one's.
  fs::remove(output_path);
  demo::ChildProcess child(argv, environment, output_path);
  // A command still running after 10 s counts as status -1, which Message reports as a failure.
  const std::optional<int> status = child.WaitForExit(10s);
  return {ReadWholeFile(output_path), status.value_or(-1)};
}

}  // namespace

SwayCompositor::SwayCompositor() : folder_(MakeFolder()), runtime_(MakeRuntime(folder_)) {
  Start();
}

SwayCompositor::~SwayCompositor() {
  Stop();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void SwayCompositor::Start() {
  // A path left from the previous sway would end the wait below at once.
  ipc_socket_.clear();
  sway_.emplace(SwayCommand(folder_, runtime_), std::vector<std::string>{}, folder_ + "/sway.log");
  // The closing dot keeps pid 432 from matching the socket of pid 4321.
  const std::string ipc_prefix = "sway-ipc.65534." + std::to_string(sway_->Pid()) + ".";
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    // Clients need the Wayland socket too, under the fixed name ClientEnvironment gives them.
    if (fs::exists(runtime_ + "/wayland-1")) {
      for (const auto& entry : fs::directory_iterator(runtime_)) {
        if (entry.path().filename().string().starts_with(ipc_prefix)) {
          ipc_socket_ = entry.path().string();
        }
      }
    }
    if (!ipc_socket_.empty()) return;
    // Serves as the pause between two looks, and gives up early when sway has exited.
    if (sway_->WaitForExit(20ms)) break;
  }
  throw std::runtime_error("sway did not start: " + ReadWholeFile(folder_ + "/sway.log"));
}

void SwayCompositor::Stop() {
  // Lets the destructor run after a test has already called Stop.
  if (!sway_) return;
  kill(sway_->Pid(), SIGTERM);
  if (!sway_->WaitForExit(2s)) kill(sway_->Pid(), SIGKILL);
  sway_->WaitForExit(2s);
  sway_.reset();
}

std::vector<std::string> SwayCompositor::ClientEnvironment() const {
  return {"XDG_RUNTIME_DIR=" + runtime_,
          "WAYLAND_DISPLAY=wayland-1",
          "DISPLAY",
          "LANG=C.UTF-8",
          "NO_AT_BRIDGE=1",
          "GSETTINGS_BACKEND=memory",
          "GDK_BACKEND"};
}

std::string SwayCompositor::Message(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {"/usr/bin/swaymsg"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto [output, status] = Run(argv, {"SWAYSOCK=" + ipc_socket_}, folder_ + "/swaymsg.out");
  if (status != 0) throw std::runtime_error("swaymsg failed: " + output);
  return output;
}

bool SwayCompositor::WaitForWindow(const std::string& title,
                                   std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // With no closing quote, "chromium-entry" also finds a longer title that begins with it.
  const std::string wanted = "\"name\": \"" + title;  // Chromium adds to its title
  do {
    if (Message({"-t", "get_tree"}).find(wanted) != std::string::npos) return true;
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// sway reads the title as a regular expression, so special characters in it would act as a
// pattern.
void SwayCompositor::Focus(const std::string& title) const {
  Message({"[title=\"" + title + "\"] focus"});
}

void SwayCompositor::SetLayouts(const std::string& layouts) const {
  Message({"input type:keyboard xkb_layout \"" + layouts + "\""});
}

std::unique_ptr<DesktopKeyboard> SwayCompositor::MakeUserKeyboard() const {
  return std::make_unique<UserKeyboard>();
}

}  // namespace wayland_test
