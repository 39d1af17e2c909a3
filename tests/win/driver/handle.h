// Ownership of kernel handles (processes, threads, ports).
#pragma once

#include <windows.h>

#include <utility>

namespace driver {

// Move-only owner that closes its handle on Close or destruction, whichever comes first.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&& other) noexcept {
    // The handle held until now is not closed here but when `other` is.
    std::swap(handle_, other.handle_);
    return *this;
  }

  // CreateFileW fails with INVALID_HANDLE_VALUE, CreateEventW with null; both count as empty.
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  void Close() {
    if (Valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace driver
