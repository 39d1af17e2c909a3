// The lines a client writes to a file, read as they come.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace wayland_test {

class LineReader {
 public:
  explicit LineReader(std::string path) : path_(std::move(path)) {}
  // The next whole line (without its line end) that holds `marker`, the
  // text after the marker; nothing when none came within `limit`.
  std::optional<std::string> Next(const std::string& marker, std::chrono::milliseconds limit);

 private:
  std::string path_;
  size_t consumed_ = 0;
};

}  // namespace wayland_test
