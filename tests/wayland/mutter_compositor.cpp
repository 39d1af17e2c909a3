#include "tests/wayland/mutter_compositor.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "tests/wayland/client_kit.h"

namespace wayland_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kSocket[] = "wayland-mutter";
constexpr char kMutter[] = "/usr/bin/mutter";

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
          "GDK_BACKEND"};
}

}  // namespace

bool MutterCompositor::Installed() {
  return access(kMutter, X_OK) == 0 && access("/usr/libexec/xdg-desktop-portal-gnome", X_OK) == 0 &&
         access("/usr/libexec/xdg-desktop-portal", X_OK) == 0 &&
         access("/usr/bin/dbus-run-session", X_OK) == 0;
}

MutterCompositor::MutterCompositor()
    : folder_(MakeSessionFolder("mutter")),
      runtime_(folder_ + "/run"),
      session_(folder_,
               "exec " + std::string(kMutter) +
                   " --headless --wayland --no-x11 --virtual-monitor 1280x800 --wayland-display=" +
                   kSocket,
               SessionEnvironment(folder_, runtime_), runtime_ + "/" + kSocket,
               folder_ + "/mutter.log", 20s) {
  // Services the bus starts later (the portals) must find this compositor.
  // GNOME's portal 48 connects to it, and offers more than its settings,
  // only in a session whose type is wayland, as gnome-session says.
  demo::ChildProcess update(
      {"/usr/bin/dbus-update-activation-environment", std::string("WAYLAND_DISPLAY=") + kSocket,
       "XDG_CURRENT_DESKTOP=GNOME", "XDG_SESSION_TYPE=wayland"},
      {"DBUS_SESSION_BUS_ADDRESS=" + BusAddress()}, folder_ + "/update-environment.log");
  if (update.WaitForExit(10s).value_or(-1) != 0) {
    throw std::runtime_error("dbus-update-activation-environment failed: " +
                             ReadWholeFile(folder_ + "/update-environment.log"));
  }
}

std::vector<std::string> MutterCompositor::ClientEnvironment() const {
  return {"XDG_RUNTIME_DIR=" + runtime_,
          std::string("WAYLAND_DISPLAY=") + kSocket,
          "DBUS_SESSION_BUS_ADDRESS=" + BusAddress(),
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
