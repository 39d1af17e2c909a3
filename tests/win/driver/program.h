// The program under test, started as a user would start it: no arguments,
// its own folder as the working directory.
#pragma once

#include <optional>
#include <string>

#include "handle.h"

namespace driver {

class Program {
 public:
  explicit Program(const std::string& path);
  // Ends a process that is still running, so no case leaves one behind.
  ~Program();

  // Waits for the process's end; its exit code, or nothing if it still runs.
  std::optional<DWORD> WaitForExit(DWORD milliseconds);
  // The application title: the file name without folder and extension.
  const std::string& Title() const { return title_; }
  // Handles the process holds now, and its threads; 0 when not told.
  DWORD HandleCount() const;
  DWORD ThreadCount() const;

 private:
  Handle process_;
  std::string title_;
};

}  // namespace driver
