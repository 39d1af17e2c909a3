// Small pieces every Wayland test and benchmark needs around its clients:
// taking a compositor's environment, fresh log files and reading files,
// waiting for a condition, Chromium's command line and what its page logs,
// and a GTK entry read through a pipe.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wayland_test {

// Puts "NAME=value" entries into this process's environment; a bare "NAME"
// removes that variable.
void UseEnvironment(const std::vector<std::string>& variables);

// `folder`/`name`, with whatever an earlier run left there removed.
std::string FreshLog(const std::string& folder, const std::string& name);

// The text of a file, empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Asks `condition` until it holds, `limit` at most; whether it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// Debian's Chromium; the cases that type into it skip where it is missing.
inline constexpr char kChromium[] = "/usr/bin/chromium";

// Chromium natively on Wayland showing `page`, its profile in
// `user_data_dir`, its console log on stderr; in a process group of its own
// so that its helpers can be ended with it.
std::vector<std::string> ChromiumOnWayland(const std::string& user_data_dir,
                                           const std::string& page);

// Percent-decoding of what the entry page logs (encodeURIComponent).
std::string PercentDecoded(const std::string& text);

// The GTK entry (gtk_entry_lines) whose lines are read from a pipe the
// moment they come, for benchmarks that time them.
class PipedEntry {
 public:
  PipedEntry(const std::string& program, const std::string& title);
  ~PipedEntry();
  PipedEntry(const PipedEntry&) = delete;
  PipedEntry& operator=(const PipedEntry&) = delete;

  // The next line the entry reports, without "typed:"; nothing after
  // `limit`. `serve`, when given, runs at least every millisecond
  // meanwhile (a GLib main loop that has answers to take).
  std::optional<std::string> NextLine(std::chrono::milliseconds limit,
                                      const std::function<void()>& serve = {});

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace wayland_test
