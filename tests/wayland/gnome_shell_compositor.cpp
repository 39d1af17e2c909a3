/*
 * Runs a headless GNOME Shell in a private session and drives it over D-Bus through an extension
 * installed for the purpose. The constructor writes the extension and starts the session, then
 * waits for the extension to answer, the overview to stay closed and IBus to appear, in that
 * order; later calls count on all three. Window, focus and input source requests go through
 * CallRig, whose null answer means "not yet" to the polling callers. Settings are changed by
 * running gsettings against the same folder and bus.
 */
#include "tests/wayland/gnome_shell_compositor.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <thread>

#include "tests/wayland/client_kit.h"
#include "tests/wayland/mutter_keyboard.h"
#include "tools/demo/child_process.h"

namespace wayland_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One name ties four places together: the shell's --wayland-display, the socket file the
// constructor waits for, the clients' WAYLAND_DISPLAY and the ending of IBus's address file.
constexpr char kSocket[] = "wayland-gnome-shell";
constexpr char kShell[] = "/usr/bin/gnome-shell";
constexpr char kIbus[] = "/usr/bin/ibus-daemon";
// GNOME Shell looks for an extension in a folder named after its uuid, so this has to equal the
// uuid in metadata.json as well as the entry in enabled-extensions.
constexpr char kExtension[] = "comwedge-rig@tests";
constexpr char kRigPath[] = "/org/comwedge/Rig";
constexpr char kRigInterface[] = "org.comwedge.Rig";
const fs::path kRigSources = GNOME_SHELL_RIG;

// The installed shell's major version: "GNOME Shell 48.4" is 48.
int ShellVersion(const std::string& folder) {
  const std::string log = folder + "/version.log";
  demo::ChildProcess version({kShell, "--version"}, {}, log);
  const std::optional<int> status = version.WaitForExit(10s);
  const std::string text = ReadWholeFile(log);
  std::smatch number;
  // A run that outlasts the ten seconds has no status and counts as -1, so it fails like a bad
  // exit; the output goes into the message.
  if (status.value_or(-1) != 0 ||
      !std::regex_search(text, number, std::regex("GNOME Shell ([0-9]+)"))) {
    throw std::runtime_error("gnome-shell --version: " + text);
  }
  return std::stoi(number[1]);
}

// `text` with its line `mark` replaced by `insert`.
std::string Inserted(std::string text, const std::string& mark, const std::string& insert) {
  const size_t at = text.find(mark);
  // Without this check a missing mark would leave an extension with no rig in it, noticed only
  // when the constructor's wait for an answer runs out.
  if (at == std::string::npos) throw std::runtime_error("no " + mark + " in the rig's entry");
  return text.replace(at, mark.size(), insert);
}

// The session's folder, with the tests' extension among the user's: the
// rig's text in the entry the installed shell loads (GNOME Shell 45 made
// extensions ES modules), for that shell's version.
std::string MakeFolder() {
  const std::string folder = MakeSessionFolder("gnome-shell");
  // The "data" part must agree with XDG_DATA_HOME in SessionEnvironment, since the shell looks for
  // the user's extensions below that folder.
  const fs::path extension = fs::path(folder) / "data/gnome-shell/extensions" / kExtension;
  fs::create_directories(extension);
  const int version = ShellVersion(folder);
  // Version 48 takes module_entry.js, 44 takes legacy_entry.js; the rig's own text is the same in
  // both.
  const std::string entry = version >= 45 ? "module_entry.js" : "legacy_entry.js";
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the session starts.
  std::ofstream(extension / "extension.js") << Inserted(
      ReadWholeFile(kRigSources / entry), "// @RIG@\n", ReadWholeFile(kRigSources / "rig.js"));
  // GNOME Shell checks an extension's metadata for its own version before loading it, hence the
  // installed number here and not a fixed list.
  std::ofstream(extension / "metadata.json") << Inserted(
      ReadWholeFile(kRigSources / "metadata.json"), "@SHELL_VERSION@", std::to_string(version));
  return folder;
}

// A home and runtime folder of the session's own, so that dconf, IBus and
// the portals keep nothing of the machine's user. IBus's address file is
// under XDG_CONFIG_HOME: the program must see the same one.
std::vector<std::string> SessionEnvironment(const std::string& folder, const std::string& runtime) {
  // The bare names at the end remove what the test's own desktop may have set; an inherited
  // display or bus address would lead programs of the session out of it.
  return {"HOME=" + folder,
          "XDG_RUNTIME_DIR=" + runtime,
          "XDG_CONFIG_HOME=" + folder + "/config",
          "XDG_DATA_HOME=" + folder + "/data",
          "XDG_CACHE_HOME=" + folder + "/cache",
          "XDG_CURRENT_DESKTOP=GNOME",
          "XDG_SESSION_TYPE=wayland",
          "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + folder + "/system_bus_socket",
          "LANG=C.UTF-8",
          "DISPLAY",
          "WAYLAND_DISPLAY",
          "DBUS_SESSION_BUS_ADDRESS",
          "NO_AT_BRIDGE",
          "GDK_BACKEND",
          "GSETTINGS_BACKEND",
          "IBUS_ADDRESS"};
}

// GVariant text of input sources: [('xkb','ru'),('xkb','us')].
std::string SourcesText(const std::vector<std::string>& layouts) {
  std::string text = "[";
  for (const std::string& layout : layouts) {
    // The opening bracket is the one character there before the first layout, so a longer text
    // means a comma is due; no layouts at all give "[]".
    if (text.size() > 1) text += ",";
    text += "('xkb','" + layout + "')";
  }
  return text + "]";
}

// For a shell command: everything between single quotes is taken literally, so `text` must hold no
// single quote of its own.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// Every step the session takes before the shell, as gnome-session would.
std::string SessionCommand(const std::string& folder, const std::vector<std::string>& layouts) {
  const std::string socket = folder + "/system_bus_socket";
  // Double quotes outside, because the GVariant text has single quotes inside.
  const std::string sources = "\"" + SourcesText(layouts) + "\"";
  // The order matters. The private system bus must be listening before anything uses it, and the
  // settings must be stored before the shell reads them at its start. Services the bus activates
  // later get WAYLAND_DISPLAY only through dbus-update-activation-environment. The && chain keeps
  // the shell from starting after a failed step, and exec lets it take the place of the command's
  // shell, so that no extra process stays above it.
  return "{ /usr/bin/dbus-daemon --nofork --config-file=" + Quoted(SYSTEM_BUS_CONFIG) +
         " --address=unix:path=" + Quoted(socket) + " & } ; " + "while [ ! -S " + Quoted(socket) +
         " ]; do sleep 0.05; done; " + "gsettings set org.gnome.desktop.input-sources sources " +
         sources + " && " + "gsettings set org.gnome.desktop.input-sources mru-sources " + sources +
         " && " + "gsettings set org.gnome.shell enabled-extensions \"['" + kExtension +
         "']\" && " + "dbus-update-activation-environment WAYLAND_DISPLAY=" + kSocket +
         " XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland && exec " + kShell +
         " --headless --wayland --no-x11 --virtual-monitor 1280x800 --wayland-display=" + kSocket;
}

}  // namespace

bool GnomeShellCompositor::Installed() {
  return access(kShell, X_OK) == 0 && access(kIbus, X_OK) == 0 &&
         access("/usr/bin/dbus-run-session", X_OK) == 0 && access("/usr/bin/gsettings", X_OK) == 0;
}

// Each initializer uses the members before it: the folder gives the runtime path, both give the
// session, and the session's bus address gives the connection. Members are initialized in the
// order the class declares them, so that order has to stay the same as here.
GnomeShellCompositor::GnomeShellCompositor(const std::vector<std::string>& layouts)
    : folder_(MakeFolder()),
      runtime_(folder_ + "/run"),
      session_(folder_, SessionCommand(folder_, layouts), SessionEnvironment(folder_, runtime_),
               runtime_ + "/" + kSocket, folder_ + "/gnome-shell.log", 30s),
      bus_(ConnectToBus(session_.BusAddress())) {
  // The extension answers once the shell has started.
  if (!WaitUntil([this] { return CallRig("Windows", nullptr) != nullptr; }, 30s)) {
    throw std::runtime_error("the shell's test extension did not come: " + Log());
  }
  // It starts on the overview, which has the keyboard focus. GNOME Shell
  // 48 shows it again a moment after the first close: settled once it has
  // stayed closed a while.
  std::optional<std::chrono::steady_clock::time_point> closed_since;
  const bool settled = WaitUntil(
      [&] {
        const GVariantPtr answer = CallRig("Settled", nullptr);
        gboolean done = FALSE;
        // `done` keeps its FALSE when the call had no answer, so a failed call counts as an open
        // overview.
        if (answer) g_variant_get(answer.get(), "(b)", &done);
        if (!done) {
          // The two seconds must be unbroken: closed at 0 s, open at 1 s and closed again at 1.5 s
          // is settled at 3.5 s, not at 2 s.
          closed_since.reset();
          return false;
        }
        if (!closed_since) closed_since = std::chrono::steady_clock::now();
        return std::chrono::steady_clock::now() - *closed_since >= 2s;
      },
      30s);
  if (!settled) throw std::runtime_error("the shell's overview did not close: " + Log());
  // IBus: the shell starts it; its address is where clients look.
  if (!WaitUntil([this] { return InputMethodRuns(); }, 30s)) {
    throw std::runtime_error("the shell did not start IBus: " + Log());
  }
}

GnomeShellCompositor::~GnomeShellCompositor() = default;

bool GnomeShellCompositor::InputMethodRuns() const {
  std::error_code error;
  const fs::path addresses = fs::path(folder_) / "config/ibus/bus";
  // The folder is missing until IBus first writes to it; with `error` passed, the iterator then
  // starts at its end instead of throwing, and the answer is false.
  for (const auto& entry : fs::directory_iterator(addresses, error)) {
    if (entry.path().filename().string().ends_with(std::string("-") + kSocket)) return true;
  }
  return false;
}

std::vector<std::string> GnomeShellCompositor::ClientEnvironment() const {
  // The home and XDG folders repeat those of SessionEnvironment: a client with another
  // XDG_CONFIG_HOME would not find IBus's address file. Change both lists together.
  return {"HOME=" + folder_,
          "XDG_RUNTIME_DIR=" + runtime_,
          "XDG_CONFIG_HOME=" + folder_ + "/config",
          "XDG_DATA_HOME=" + folder_ + "/data",
          "XDG_CACHE_HOME=" + folder_ + "/cache",
          std::string("WAYLAND_DISPLAY=") + kSocket,
          "DBUS_SESSION_BUS_ADDRESS=" + BusAddress(),
          "XDG_CURRENT_DESKTOP=GNOME",
          "XDG_SESSION_TYPE=wayland",
          "DISPLAY",
          "LANG=C.UTF-8",
          "NO_AT_BRIDGE",
          "GSETTINGS_BACKEND",
          "IBUS_ADDRESS",
          "GDK_BACKEND"};
}

GVariantPtr GnomeShellCompositor::CallRig(const char* method, GVariant* parameters) const {
  // Errors are dropped and come back as null, which lets callers poll while the shell is still
  // starting. A floating `parameters` from g_variant_new is taken over by the call, so callers do
  // not free it. No reply type is asked for: each caller's format string has to match what the
  // method returns. One call may block for ten seconds.
  return GVariantPtr(g_dbus_connection_call_sync(bus_.get(), "org.gnome.Shell", kRigPath,
                                                 kRigInterface, method, parameters, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr));
}

bool GnomeShellCompositor::WaitForWindow(const std::string& title,
                                         std::chrono::milliseconds limit) const {
  return WaitUntil(
      [&] {
        const GVariantPtr windows = CallRig("Windows", nullptr);
        if (!windows) return false;
        GVariantIter* iter = nullptr;
        g_variant_get(windows.get(), "(as)", &iter);
        const gchar* name = nullptr;
        bool found = false;
        // "&s" lends the string from `windows`, so `name` is not freed; the iterator that "as"
        // allocated is, after the loop.
        while (g_variant_iter_next(iter, "&s", &name)) {
          if (std::string(name).starts_with(title)) found = true;
        }
        g_variant_iter_free(iter);
        return found;
      },
      limit);
}

void GnomeShellCompositor::Focus(const std::string& title) const {
  // Until the shell says the window has it: a window that has just come
  // up may take the focus once more.
  WaitUntil(
      [&] {
        // Asked again in every round, as one request can be undone by a window that comes up
        // later. After five seconds the method returns without throwing.
        CallRig("Focus", g_variant_new("(s)", title.c_str()));
        const GVariantPtr focused = CallRig("Focused", nullptr);
        const gchar* name = "";
        if (focused) g_variant_get(focused.get(), "(&s)", &name);
        return std::string(name).starts_with(title);
      },
      5s);
}

bool GnomeShellCompositor::Close(const std::string& title) const {
  const GVariantPtr closed = CallRig("Close", g_variant_new("(s)", title.c_str()));
  gboolean done = FALSE;
  if (closed) g_variant_get(closed.get(), "(b)", &done);
  // False stands both for a call without an answer and for a "no" from the extension.
  return done != FALSE;
}

std::unique_ptr<DesktopKeyboard> GnomeShellCompositor::MakeUserKeyboard() const {
  return std::make_unique<MutterKeyboard>(BusAddress());
}

std::string GnomeShellCompositor::Settings(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"/usr/bin/gsettings"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = SessionEnvironment(folder_, runtime_);
  // Inside the session dbus-run-session provides this address, and SessionEnvironment removes any
  // inherited one; a command started from outside has to be given it, to reach the session's dconf
  // and not the user's.
  environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + BusAddress());
  const std::string log = folder_ + "/gsettings.log";
  fs::remove(log);  // the child appends
  demo::ChildProcess settings(command, environment, log);
  if (settings.WaitForExit(10s).value_or(-1) != 0) {
    throw std::runtime_error("gsettings failed: " + ReadWholeFile(log));
  }
  return ReadWholeFile(log);
}

void GnomeShellCompositor::UseSources(const std::vector<std::string>& layouts,
                                      unsigned active) const {
  Settings({"set", "org.gnome.desktop.input-sources", "sources", SourcesText(layouts)});
  // Written as gsettings prints it, with a space after the comma that SourcesText leaves out. For
  // layouts us and ru with `active` 1 this is ('xkb', 'ru'), and the switch is done once
  // mru-sources starts with [('xkb', 'ru'). An index past the list makes at() throw.
  const std::string wanted = "('xkb', '" + layouts.at(active) + "')";
  const bool switched = WaitUntil(
      [&] {
        // The shell hears of the new list some time after gsettings has returned, so the request
        // is repeated until the most recently used source is the wanted one.
        CallRig("UseSource", g_variant_new("(u)", active));
        const std::string recent =
            Settings({"get", "org.gnome.desktop.input-sources", "mru-sources"});
        return recent.starts_with("[" + wanted);
      },
      10s);
  if (!switched) {
    const std::string log = Log();
    const GVariantPtr current = CallRig("CurrentSource", nullptr);
    const gchar* text = "";
    if (current) g_variant_get(current.get(), "(&s)", &text);
    throw std::runtime_error("the shell did not switch to " + wanted + ": " + text + " " +
                             Settings({"get", "org.gnome.desktop.input-sources", "mru-sources"}) +
                             Settings({"get", "org.gnome.desktop.input-sources", "sources"}));
  }
  // The shell has sent clients the keymap by the time a round trip through
  // it ends; a short wait covers the clients' reading of it.
  std::this_thread::sleep_for(300ms);
}

std::string GnomeShellCompositor::Log() const {
  // The same path the constructor hands to session_ as its log.
  return ReadWholeFile(folder_ + "/gnome-shell.log");
}

}  // namespace wayland_test
