/*
 * Runs a command on a session bus of its own and takes everything down afterwards. The constructor
 * clears away what dead tests left, starts the command through a shell that writes the bus address
 * to a file, and polls until that address and the wanted socket are both there. End signals the
 * whole process group and removes the folder, from the destructor as well as after a failed start.
 * MakeSessionFolder gives folders the name and layout that the clean-up recognises.
 */
#include "tests/wayland/bus_session.h"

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

#include <gio/gio.h>

#include "lcl/glib/glib_ptr.h"
#include "tests/wayland/client_kit.h"

namespace wayland_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Marks every process of a session with the test process that started it.
constexpr char kOwner[] = "COMWEDGE_SESSION_OWNER=";

// The document portal mounts a file system in the runtime folder, which
// stays mounted, and in the way, when the portal is killed.
void RemoveFolder(const fs::path& folder) {
  // This has to come before the removal, which cannot delete a mount point. Detaching works even
  // while the mount is in use; where nothing is mounted the call just fails and is ignored.
  umount2((folder / "run" / "doc").c_str(), MNT_DETACH);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// A test killed by a time limit cannot end its session: the compositor,
// the bus and the services it started would live on. The next test ends
// those whose owner is gone, and removes their folders (the parents of
// their runtime folders).
void EndSessionsOfEndedTests() {
  // Several processes of one session name the same folder. The set keeps it once, and removal
  // waits until all of them have been sent the kill.
  std::set<fs::path> folders;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::string environment = ReadWholeFile(entry.path().string() + "/environ");
    // The kernel separates the variables with zero bytes. With newlines instead, and one in front,
    // a search for newline plus name finds the first variable too and does not match the tail of a
    // longer name.
    std::replace(environment.begin(), environment.end(), '\0', '\n');
    environment.insert(0, "\n");
    const size_t at = environment.find(std::string("\n") + kOwner);
    if (at == std::string::npos) continue;
    const pid_t owner = std::atoi(environment.c_str() + at + 1 + std::strlen(kOwner));
    // Signal 0 only tests for existence. ESRCH alone proves the owner gone; a refusal for lack of
    // rights means it lives. Zero and negative numbers are left out because kill would take them
    // for groups.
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
    // Only folders named the way MakeSessionFolder names them are deleted. A runtime folder
    // /tmp/comwedge-a-Xy12Zq/run leads to comwedge-a-Xy12Zq, which goes; /run/user/1000 leads to
    // "user", which stays.
    if (folder.filename().string().starts_with("comwedge-")) RemoveFolder(folder);
  }
}

// setsid puts the session in a process group of its own, which End can signal as a whole. The last
// argument becomes $0 in the script, so the path needs no quoting there. Writing to a .part file
// and renaming it means a reader finds either no address file or a complete one, and the command
// starts only after that.
std::vector<std::string> SessionCommand(const std::string& folder, const std::string& command) {
  return {"/usr/bin/setsid",
          "/usr/bin/dbus-run-session",
          "--",
          "/bin/sh",
          "-c",
          "echo \"$DBUS_SESSION_BUS_ADDRESS\" >\"$0.part\" && mv \"$0.part\" \"$0\" && " + command,
          folder + "/bus-address"};
}

std::vector<std::string> Marked(std::vector<std::string> environment) {
  environment.push_back(kOwner + std::to_string(getpid()));
  return environment;
}

}  // namespace

std::string MakeSessionFolder(const std::string& name) {
  std::string pattern = (fs::temp_directory_path() / ("comwedge-" + name + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::string runtime = pattern + "/run";
  fs::create_directory(runtime);
  // The mode is set separately because the one create_directory gives depends on the umask, while
  // a runtime folder must be open to its owner only.
  chmod(runtime.c_str(), 0700);
  return pattern;
}

// Opens a private connection rather than the one GLib shares within a process, so a test can talk
// to a particular session's bus by its address.
GObjectPtr<GDBusConnection> ConnectToBus(const std::string& address) {
  GErrorCheck error("cannot reach the session bus");
  GObjectPtr<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.Out()));
  error.ThrowIfFailed();
  return bus;
}

// The clean-up sits in a comma expression in the initialiser list because session_ starts its
// processes there, before the body runs. The value of the expression is still folder.
BusSession::BusSession(const std::string& folder, const std::string& command,
                       std::vector<std::string> environment, const std::string& socket,
                       const std::string& log, std::chrono::milliseconds limit)
    : folder_((EndSessionsOfEndedTests(), folder)),
      session_(SessionCommand(folder, command), Marked(std::move(environment)), log) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (bus_address_.empty()) {
      bus_address_ = ReadWholeFile(folder_ + "/bus-address");
      while (!bus_address_.empty() && bus_address_.back() == '\n') bus_address_.pop_back();
    }
    if (!bus_address_.empty() && fs::exists(socket)) return;
    // This wait is also the pause between two polls, and it ends the loop early when the session
    // has already exited.
    if (session_.WaitForExit(20ms)) break;
  }
  // The log is read first, as End deletes the folder it may lie in. End is called by hand because
  // a constructor that throws gets no destructor call.
  const std::string output = ReadWholeFile(log);
  End();
  throw std::runtime_error("the session did not start: " + output);
}

BusSession::~BusSession() {
  End();
}

bool BusSession::Ended(std::chrono::milliseconds limit) {
  return session_.WaitForExit(limit).has_value();
}

void BusSession::End() {
  const pid_t group = session_.Pid();
  // A negative number addresses the whole group, so the shell's children get the signal too. They
  // have time to end by themselves before the SIGKILL below.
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
  // Removed last, when the processes that use the folder have been told to end and waited for.
  RemoveFolder(folder_);
}

void BusSession::KillNameOwner(const std::string& name) const {
  GError* raw = nullptr;
  const glib::GObjectPtr<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
      bus_address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &raw));
  glib::GErrorPtr error(raw);
  if (!bus) throw std::runtime_error("no session bus: " + std::string(error->message));
  // A failed call gives a null reply and its error is dropped, so callers judge by the reply
  // alone.
  const auto ask = [&](const char* method) {
    GError* failed = nullptr;
    glib::GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        g_variant_new("(s)", name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        &failed));
    const glib::GErrorPtr ignored(failed);
    return reply;
  };
  const glib::GVariantPtr pid = ask("GetConnectionUnixProcessID");
  if (!pid) throw std::runtime_error(name + " has no owner");
  guint32 id = 0;
  g_variant_get(pid.get(), "(u)", &id);
  kill(static_cast<pid_t>(id), SIGKILL);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    const glib::GVariantPtr owned = ask("NameHasOwner");
    // Starting from TRUE makes a failed call count as still owned, so it is asked again instead of
    // being taken for success. The bus drops the name only once it notices the lost connection,
    // hence the polling.
    gboolean has = TRUE;
    if (owned) g_variant_get(owned.get(), "(b)", &has);
    if (!has) return;
    std::this_thread::sleep_for(20ms);
  }
  throw std::runtime_error(name + " kept its owner");
}

}  // namespace wayland_test
