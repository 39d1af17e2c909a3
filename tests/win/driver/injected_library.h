// Libraries of the driver's that get into the program under test through a
// window hook: the hook's procedure lies in the library, so a hooked thread
// loads the library before it first calls the procedure. One way for every
// case that puts a fault into the program.
#pragma once

#include <windows.h>

#include <string>

namespace driver {

// A hook of `procedure` (exported undecorated by `library`) of the given
// kind on `thread`, or with thread 0 on every thread of the session, for as
// long as it lives. Removing it leaves the library loaded where the hook had
// it loaded; a library whose fault must stay pins itself there.
class LibraryHook {
 public:
  LibraryHook(const std::string& library, const char* procedure, int kind, DWORD thread);
  ~LibraryHook();
  LibraryHook(const LibraryHook&) = delete;
  LibraryHook& operator=(const LibraryHook&) = delete;

  // Empty when the hook is set, else what failed.
  const std::string& Failure() const { return failure_; }

 private:
  HMODULE module_ = nullptr;
  HHOOK hook_ = nullptr;
  std::string failure_;
};

// Has the thread of `window` call `procedure` of `library` once, as a hook
// on a message sent to the window, then removes the hook: the library stays
// loaded in the window's process. Empty when the window has answered, else
// what failed.
std::string CallInWindowThread(HWND window, const std::string& library, const char* procedure);

}  // namespace driver
