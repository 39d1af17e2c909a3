#include "tests/wayland/mutter_compositor.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <thread>

#include "tests/wayland/client_kit.h"

namespace wayland_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kSocket[] = "wayland-mutter";
// Marks every process of a session with the test process that started it.
constexpr char kOwner[] = "COMWEDGE_MUTTER_OWNER=";
constexpr char kMutter[] = "/usr/bin/mutter";

// The document portal mounts a file system in the runtime folder, which
// stays mounted, and in the way, when the portal is killed.
void RemoveFolder(const fs::path& folder) {
  umount2((folder / "run" / "doc").c_str(), MNT_DETACH);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// A test killed by a time limit cannot end its session: the compositor,
// the bus and the services it started would live on. The next test ends
// those whose owner is gone.
void EndSessionsOfEndedTests() {
  std::set<fs::path> folders;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::string environment = ReadWholeFile(entry.path().string() + "/environ");
    std::replace(environment.begin(), environment.end(), '\0', '\n');
    environment.insert(0, "\n");
    const size_t at = environment.find(std::string("\n") + kOwner);
    if (at == std::string::npos) continue;
    const pid_t owner = std::atoi(environment.c_str() + at + 1 + std::strlen(kOwner));
    if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
    kill(std::atoi(entry.path().filename().c_str()), SIGKILL);
    const size_t runtime = environment.find("\nXDG_RUNTIME_DIR=");
    if (runtime != std::string::npos) {
      const size_t start = runtime + std::strlen("\nXDG_RUNTIME_DIR=");
      folders.insert(
          fs::path(environment.substr(start, environment.find('\n', start) - start)).parent_path());
    }
  }
  for (const fs::path& folder : folders) {
    if (folder.filename().string().starts_with("comwedge-mutter-")) RemoveFolder(folder);
  }
}

std::string MakeFolder() {
  std::string pattern = (fs::temp_directory_path() / "comwedge-mutter-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string MakeRuntime(const std::string& folder) {
  const std::string runtime = folder + "/run";
  fs::create_directory(runtime);
  chmod(runtime.c_str(), 0700);
  return runtime;
}

// The session's own environment: a home and runtime folder of its own, so
// that dconf and the portals keep nothing of the machine's user.
std::vector<std::string> SessionEnvironment(const std::string& folder, const std::string& runtime) {
  return {"HOME=" + folder,
          "XDG_RUNTIME_DIR=" + runtime,
          "XDG_CONFIG_HOME=" + folder + "/config",
          "XDG_DATA_HOME=" + folder + "/data",
          "XDG_CACHE_HOME=" + folder + "/cache",
          "XDG_CURRENT_DESKTOP=GNOME",
          "LANG=C.UTF-8",
          "DISPLAY",
          "WAYLAND_DISPLAY",
          "DBUS_SESSION_BUS_ADDRESS",
          "NO_AT_BRIDGE",
          "GDK_BACKEND",
          kOwner + std::to_string(getpid())};
}

// dbus-run-session leaves its bus and the services it started running when
// only its child ends: setsid puts them all in one process group to end.
std::vector<std::string> SessionCommand(const std::string& folder) {
  return {
      "/usr/bin/setsid",
      "/usr/bin/dbus-run-session",
      "--",
      "/bin/sh",
      "-c",
      "echo \"$DBUS_SESSION_BUS_ADDRESS\" >\"$0.part\" && mv \"$0.part\" \"$0\" && exec " +
          std::string(kMutter) +
          " --headless --wayland --no-x11 --virtual-monitor 1280x800 --wayland-display=" + kSocket,
      folder + "/bus-address"};
}

}  // namespace

bool MutterCompositor::Installed() {
  return access(kMutter, X_OK) == 0 && access("/usr/libexec/xdg-desktop-portal-gnome", X_OK) == 0 &&
         access("/usr/libexec/xdg-desktop-portal", X_OK) == 0 &&
         access("/usr/bin/dbus-run-session", X_OK) == 0;
}

MutterCompositor::MutterCompositor()
    : folder_((EndSessionsOfEndedTests(), MakeFolder())),
      runtime_(MakeRuntime(folder_)),
      session_(SessionCommand(folder_), SessionEnvironment(folder_, runtime_),
               folder_ + "/mutter.log") {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (bus_address_.empty()) {
      bus_address_ = ReadWholeFile(folder_ + "/bus-address");
      while (!bus_address_.empty() && bus_address_.back() == '\n') bus_address_.pop_back();
    }
    if (!bus_address_.empty() && fs::exists(runtime_ + "/" + kSocket)) break;
    if (session_.WaitForExit(20ms)) break;
  }
  if (bus_address_.empty() || !fs::exists(runtime_ + "/" + kSocket)) {
    const std::string log = Log();
    kill(-session_.Pid(), SIGKILL);
    throw std::runtime_error("mutter did not start: " + log);
  }
  // Services the bus starts later (the portals) must find this compositor.
  demo::ChildProcess update(
      {"/usr/bin/dbus-update-activation-environment", std::string("WAYLAND_DISPLAY=") + kSocket,
       "XDG_CURRENT_DESKTOP=GNOME"},
      {"DBUS_SESSION_BUS_ADDRESS=" + bus_address_}, folder_ + "/update-environment.log");
  if (update.WaitForExit(10s).value_or(-1) != 0) {
    kill(-session_.Pid(), SIGKILL);
    throw std::runtime_error("dbus-update-activation-environment failed: " +
                             ReadWholeFile(folder_ + "/update-environment.log"));
  }
}

MutterCompositor::~MutterCompositor() {
  const pid_t group = session_.Pid();
  kill(-group, SIGTERM);
  session_.WaitForExit(3s);
  // What the bus started may outlive the shell that led the group; the
  // group's number is not given to another while one of them lives.
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (kill(-group, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  kill(-group, SIGKILL);
  session_.WaitForExit(2s);
  RemoveFolder(folder_);
}

std::vector<std::string> MutterCompositor::ClientEnvironment() const {
  return {"XDG_RUNTIME_DIR=" + runtime_,
          std::string("WAYLAND_DISPLAY=") + kSocket,
          "DBUS_SESSION_BUS_ADDRESS=" + bus_address_,
          "XDG_CURRENT_DESKTOP=GNOME",
          "DISPLAY",
          "LANG=C.UTF-8",
          "NO_AT_BRIDGE",  // the tests read windows through the accessibility bus
          "GSETTINGS_BACKEND=memory",
          "GDK_BACKEND"};
}

std::string MutterCompositor::Log() const {
  return ReadWholeFile(folder_ + "/mutter.log");
}

}  // namespace wayland_test
