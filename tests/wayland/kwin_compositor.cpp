/*
 * Starts a headless KWin on a bus session of its own and steers it from outside. Commands to it
 * run through Run as gdbus child processes, where a failed command becomes an exception. Layouts
 * travel as a rewritten config file followed by a reload signal; windows are listed, focused and
 * closed by small scripts loaded into KWin, which answer only through its log. The folder made
 * first ties it together: it holds the config, desktop entries, socket, scripts, log and command
 * output, and must be filled before the session starts.
 */
#include "tests/wayland/kwin_compositor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

#include "tests/wayland/client_kit.h"
#include "tests/wayland/portal_user.h"

namespace wayland_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// KWin's command line, the clients' environment and the socket path given to the session all use
// this name; they must agree.
constexpr char kSocket[] = "comwedge-kwin";
constexpr char kKwin[] = "/usr/bin/kwin_wayland";
const char* const kPortals[] = {"/usr/libexec/xdg-desktop-portal",
                                "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde"};

// mkdtemp writes the final name over the X's in place, so `pattern` is the real path from there
// on. KwinCommand starts the copy of KWin made here, not the installed one.
std::string MakeFolder() {
  std::string pattern = (fs::temp_directory_path() / "comwedge-kwin-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  fs::create_directory(pattern + "/bin");
  fs::create_directory(pattern + "/config");
  fs::create_directory(pattern + "/run");
  fs::create_directories(pattern + "/share/applications");
  // The XDG rules want a runtime folder that only its owner can enter; create_directory alone
  // leaves the mode to the umask.
  chmod((pattern + "/run").c_str(), 0700);
  fs::copy_file(kKwin, pattern + "/bin/kwin_wayland");
  return pattern;
}

// The portal processes the bus starts later must find this KWin.
std::string KwinCommand(const std::string& folder) {
  // The values are joined into a shell command unquoted, so the folder's path must hold no space
  // or shell character.
  const std::string environment =
      "QT_QPA_PLATFORM=wayland XDG_CURRENT_DESKTOP=KDE WAYLAND_DISPLAY=" + std::string(kSocket) +
      " XDG_RUNTIME_DIR=" + folder + "/run XDG_CONFIG_HOME=" + folder + "/config";
  // With exec KWin takes over the shell's process instead of running as its child.
  return "dbus-update-activation-environment " + environment + "; exec " + folder +
         "/bin/kwin_wayland --virtual --no-lockscreen --socket " + kSocket +
         " --width 1280 --height 800";
}

// Plasma's applications menu, which a Plasma session names to KDE's
// programs: KWin 6 finds desktop entries only through it.
constexpr char kPlasmaMenu[] = "/etc/xdg/menus/plasma-applications.menu";

// HOME and XDG_CONFIG_HOME both point into the test's folder, which keeps the settings of whoever
// runs the tests away from KWin.
std::vector<std::string> KwinEnvironment(const std::string& folder) {
  std::vector<std::string> environment = {
      "XDG_RUNTIME_DIR=" + folder + "/run", "XDG_CONFIG_HOME=" + folder + "/config",
      "HOME=" + folder, "LANG=C.UTF-8", "XDG_CURRENT_DESKTOP=KDE", "QT_QPA_PLATFORM=wayland",
      // Where KWin finds the desktop entries of the programs it grants
      // its restricted interfaces to.
      "XDG_DATA_DIRS=" + folder + "/share:/usr/local/share:/usr/share", "DISPLAY",
      "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"};
  // KWin 5 reads the entries without a menu; where Plasma's is installed,
  // the session names it as Plasma's own does.
  if (fs::exists(kPlasmaMenu)) environment.push_back("XDG_MENU_PREFIX=plasma-");
  return environment;
}

// A KWin script's view of the windows, on either scripting API: KWin 6
// renamed clientList and activeClient to windowList and activeWindow.
constexpr char kScriptWindows[] =
    "var list = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
    "function activate(window) {\n"
    "  if (workspace.windowList) workspace.activeWindow = window;\n"
    "  else workspace.activeClient = window;\n"
    "}\n";

}  // namespace

bool KwinCompositor::Installed() {
  if (!fs::exists(kKwin)) return false;
  for (const char* portal : kPortals) {
    if (!fs::exists(portal)) return false;
  }
  return true;
}

// The comma expression writes the config and the desktop entries while session_'s arguments are
// evaluated, before its constructor can start KWin, and yields folder_ as the first argument. Both
// writers run on a half-built object and may therefore use only folder_, which has to be
// initialized before session_.
KwinCompositor::KwinCompositor(const std::string& layouts,
                               const std::vector<std::string>& granted_programs)
    : folder_(MakeFolder()),
      runtime_(folder_ + "/run"),
      session_((WriteLayouts(layouts), WriteDesktopEntries(granted_programs), folder_),
               KwinCommand(folder_), KwinEnvironment(folder_), runtime_ + "/" + kSocket,
               folder_ + "/kwin.log", 30s) {
  // The first attempts may fail while KWin is still coming up, so an error is only kept for the
  // final message. The loop stops early once the session has ended, since waiting longer cannot
  // help.
  std::string last_error;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    try {
      // KWin answers on the bus.
      Run({"/usr/bin/gdbus", "introspect", "--session", "--dest", "org.kde.KWin", "--object-path",
           "/KWin"});
      // Inside the try, so a permission store that does not answer yet is tried again together
      // with KWin.
      AuthorizeRemoteDesktop();
      return;
    } catch (const std::exception& error) {
      last_error = error.what();
    }
    if (session_.Ended(100ms)) break;
  }
  throw std::runtime_error("kwin did not start (" + last_error +
                           "): " + ReadWholeFile(folder_ + "/kwin.log"));
}

void KwinCompositor::AuthorizeRemoteDesktop() const {
  // KDE's portal 6 asks the user at every new remote-desktop session of a
  // program that brings no restore token, unless the program is authorized
  // in the permission store, as a headless Plasma is set up for remote
  // control: programs outside a sandbox have the empty application id.
  // KDE's portal 5 asks no one and never reads the entry.
  Run({"/usr/bin/gdbus", "call", "--session", "--dest",
       "org.freedesktop.impl.portal.PermissionStore", "--object-path",
       "/org/freedesktop/impl/portal/PermissionStore", "--method",
       "org.freedesktop.impl.portal.PermissionStore.SetPermission", "kde-authorized", "true",
       "remote-desktop", "", "['yes']"});
}

// Replaces the whole file. The temporary stream is closed at the end of the statement, so the text
// is on disk before SetLayouts sends its signal.
void KwinCompositor::WriteLayouts(const std::string& layouts) const {
  std::ofstream(folder_ + "/config/kxkbrc")
      << "[Layout]\nLayoutList=" << layouts << "\nUse=true\nResetOldOptions=true\n";
}

void KwinCompositor::WriteDesktopEntries(const std::vector<std::string>& programs) const {
  const std::string entry = ReadWholeFile(COMWEDGE_DESKTOP_ENTRY);
  const std::string exec = "@COMWEDGE_EXEC@";
  const size_t at = entry.find(exec);
  if (at == std::string::npos) throw std::runtime_error("no Exec in " COMWEDGE_DESKTOP_ENTRY);
  // Each text starts as a fresh copy of the template, so the offset `at` stays right whatever the
  // length of the path put there. Two programs give comwedge-0.desktop and comwedge-1.desktop.
  for (size_t i = 0; i < programs.size(); ++i) {
    std::string text = entry;
    text.replace(at, exec.size(), programs[i]);
    std::ofstream(folder_ + "/share/applications/comwedge-" + std::to_string(i) + ".desktop")
        << text;
  }
}

// The memory backend keeps GTK's settings out of the user's dconf, and NO_AT_BRIDGE keeps GTK 3
// off the accessibility bus.
std::vector<std::string> KwinCompositor::ClientEnvironment() const {
  return {"XDG_RUNTIME_DIR=" + runtime_,
          std::string("WAYLAND_DISPLAY=") + kSocket,
          "DBUS_SESSION_BUS_ADDRESS=" + BusAddress(),
          "DISPLAY",
          "GDK_BACKEND",
          "LANG=C.UTF-8",
          "NO_AT_BRIDGE=1",
          "GSETTINGS_BACKEND=memory"};
}

// Every call uses the same output file, so two must not overlap. The output is read before the
// status is judged, so that the exception can carry it; a missing exit status counts as a failure.
std::string KwinCompositor::Run(const std::vector<std::string>& argv) const {
  const std::string output_path = folder_ + "/command.out";
  fs::remove(output_path);
  demo::ChildProcess child(argv, {"DBUS_SESSION_BUS_ADDRESS=" + BusAddress()}, output_path);
  const std::optional<int> status = child.WaitForExit(15s);
  std::string output = ReadWholeFile(output_path);
  if (status.value_or(-1) != 0) throw std::runtime_error(argv[0] + " failed: " + output);
  return output;
}

// `layouts` is a comma-separated list and `active` an index into it from 0: with "us,ru" and 1, ru
// becomes active. The switch has to come after the new list is seen, or the index would apply to
// the old one.
void KwinCompositor::SetLayouts(const std::string& layouts, unsigned active) const {
  WriteLayouts(layouts);
  Run({"/usr/bin/gdbus", "emit", "--session", "--object-path", "/Layouts", "--signal",
       "org.kde.keyboard.reloadConfig"});
  // KWin reads the file when the signal comes; the list is new once its
  // length is. KWin 5 offers no layout service for a single layout, KWin 6
  // lists that one.
  const size_t count = std::count(layouts.begin(), layouts.end(), ',') + 1;
  // Tells apart lists of equal length: going from "us,ru" to "ru,us" leaves the count at 2, and
  // only the first name shows the change.
  const std::string first = layouts.substr(0, layouts.find(','));
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  std::string list = "(no layout service)";
  for (;;) {
    const bool service = HasLayoutService();
    if (!service && count == 1) break;
    if (service) {
      list =
          Run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.kde.keyboard", "--object-path",
               "/Layouts", "--method", "org.kde.KeyboardLayouts.getLayoutsList"});
      // One "('name', ..." per layout.
      size_t entries = 0;
      // For us and ru the reply looks like ([('us', ...), ('ru', ...)],), which holds "('" twice;
      // the outer bracket is followed by "[" and does not count. The first "('" must also be the
      // one that opens the wanted first layout.
      for (size_t at = list.find("('"); at != std::string::npos; at = list.find("('", at + 1)) {
        ++entries;
      }
      if (entries == count && list.find("('" + first + "'") == list.find("('")) break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("kwin kept its layouts: " + list);
    }
    std::this_thread::sleep_for(50ms);
  }
  if (count > 1 || HasLayoutService()) {
    Run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.kde.keyboard", "--object-path",
         "/Layouts", "--method", "org.kde.KeyboardLayouts.setLayout", std::to_string(active)});
    // Run sees only gdbus's exit status, so the switch is confirmed by reading the index back.
    if (ActiveLayout() != active) throw std::runtime_error("kwin did not switch the layout");
  }
  // Its keymap reaches the clients a moment later.
  std::this_thread::sleep_for(300ms);
}

// Asks the bus itself, so a missing service is a plain "(false,)" and not a failed command.
bool KwinCompositor::HasLayoutService() const {
  return Run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
              "--object-path", "/org/freedesktop/DBus", "--method",
              "org.freedesktop.DBus.NameHasOwner", "org.kde.keyboard"})
             .find("true") != std::string::npos;
}

// gdbus prints the index with its type, as in "(uint32 1,)", which gives 1.
unsigned KwinCompositor::ActiveLayout() const {
  const std::string reply =
      Run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.kde.keyboard", "--object-path",
           "/Layouts", "--method", "org.kde.KeyboardLayouts.getLayout"});
  std::smatch number;
  if (!std::regex_search(reply, number, std::regex("uint32 ([0-9]+)"))) {
    throw std::runtime_error("getLayout: " + reply);
  }
  return static_cast<unsigned>(std::stoul(number[1]));
}

// The counter is shared by all instances, so no script name comes twice in one test process. A
// reply of "(3,)" leads to /Scripting/Script3 or, when that call fails, to /3; a failure of the
// second call reaches the caller.
void KwinCompositor::RunScript(const std::string& body) const {
  static int scripts = 0;
  const std::string name = "comwedge-script-" + std::to_string(++scripts);
  const std::string path = folder_ + "/" + name + ".js";
  std::ofstream(path) << body;
  const std::string loaded =
      Run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
           "/Scripting", "--method", "org.kde.kwin.Scripting.loadScript", path, name});
  std::smatch id;
  if (!std::regex_search(loaded, id, std::regex("\\((-?[0-9]+),\\)")) || id[1] == "-1") {
    throw std::runtime_error("loadScript: " + loaded);
  }
  // KWin 6 puts the script's object under /Scripting, KWin 5 at the top.
  try {
    Run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
         "/Scripting/Script" + id[1].str(), "--method", "org.kde.kwin.Script.run"});
  } catch (const std::runtime_error&) {
    Run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
         "/" + id[1].str(), "--method", "org.kde.kwin.Script.run"});
  }
  // Gives the script time to act before it is unloaded.
  std::this_thread::sleep_for(200ms);
  Run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
       "/Scripting", "--method", "org.kde.kwin.Scripting.unloadScript", name});
}

// The title goes into a JavaScript string as it is, so it must hold no double quote or backslash.
// It matches the start of a caption: "entry" also finds "entry-2". With several matches the last
// one activated wins; with none nothing happens and no error is raised.
void KwinCompositor::Focus(const std::string& title) const {
  RunScript(std::string(kScriptWindows) +
            "for (var i = 0; i < list.length; ++i) {\n"
            "  if (list[i].caption.indexOf(\"" +
            title +
            "\") === 0) activate(list[i]);\n"
            "}\n");
}

void KwinCompositor::CloseWindow(const std::string& title) const {
  RunScript(std::string(kScriptWindows) +
            "for (var i = 0; i < list.length; ++i) {\n"
            "  if (list[i].caption.indexOf(\"" +
            title +
            "\") === 0) list[i].closeWindow();\n"
            "}\n");
}

// The log is searched from its beginning, so true means that a window whose title starts so has
// been listed at some time, even if it has closed since. The check comes before the deadline, so a
// limit of 0 still looks once.
bool KwinCompositor::WaitForWindow(const std::string& title,
                                   std::chrono::milliseconds limit) const {
  // A script's print goes to KWin's log.
  const std::string mark = "comwedge-window: " + title;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    RunScript(std::string(kScriptWindows) +
              "for (var i = 0; i < list.length; ++i) print(\"comwedge-window: \" + "
              "list[i].caption);\n");
    if (ReadWholeFile(folder_ + "/kwin.log").find(mark) != std::string::npos) return true;
    std::this_thread::sleep_for(200ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::vector<std::string> KwinCompositor::PortalSessions() const {
  const std::string tree =
      Run({"/usr/bin/gdbus", "introspect", "--session", "--dest", "org.freedesktop.portal.Desktop",
           "--object-path", "/org/freedesktop/portal/desktop/session", "--recurse"});
  std::vector<std::string> sessions;
  // Matches only nodes exactly two levels below "session", such as session/1_42/token; the node
  // between, session/1_42, is no session itself.
  const std::regex node("node (/org/freedesktop/portal/desktop/session/[^/ ]+/[^/ ]+) \\{");
  for (auto it = std::sregex_iterator(tree.begin(), tree.end(), node); it != std::sregex_iterator();
       ++it) {
    sessions.push_back((*it)[1]);
  }
  return sessions;
}

std::unique_ptr<DesktopKeyboard> KwinCompositor::MakeUserKeyboard() const {
  return std::make_unique<PortalUser>(BusAddress());
}

}  // namespace wayland_test
