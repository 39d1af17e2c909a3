// How the portable component reaches the device backend of this platform:
// the program's main builds the backend with CreateBackend() and keeps it
// in a BackendOwner for as long as it runs, as it keeps the widgetset in
// the application object. A test builds one of its own (the POSIX backend
// with folders of its own) and owns it the same way.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "serial/device.h"

namespace serial {

// Opens devices for one component. What it keeps from one opening to the
// next (the port scan opens 255 times in a row) is its own.
class PortOpener {
 public:
  virtual ~PortOpener() = default;
  // Opens the device that `port_name` ("COM1" to "COM16") stands for: for
  // reading and writing, exclusively, only if it exists. Throws EComPort
  // with step::kOpen.
  virtual std::unique_ptr<Device> Open(const std::string& port_name) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // An opener for one component; used only by the thread that controls it.
  virtual std::unique_ptr<PortOpener> MakeOpener() const = 0;
  // The system's error number for an operation on a port that is not open,
  // for a read asked of a closed component.
  virtual int NotOpenErrorCode() const = 0;
  // Whether a failure with the system's error number `error_code` means
  // that the device has gone (unplugged), rather than an ordinary failure.
  virtual bool IsDeviceLostError(int error_code) const = 0;
};

// This platform's backend with the program's own settings. Each backend
// library provides it.
std::unique_ptr<Backend> CreateBackend();

class BackendOwner {
 public:
  // While this object lives, components open their devices through
  // `backend`. One at a time.
  explicit BackendOwner(std::unique_ptr<Backend> backend);
  ~BackendOwner();
  BackendOwner(const BackendOwner&) = delete;
  BackendOwner& operator=(const BackendOwner&) = delete;

  // Components that open after this use `backend`; a device open now stays
  // as it is.
  void Replace(std::unique_ptr<Backend> backend);
  std::shared_ptr<const Backend> Get() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const Backend> backend_;  // guarded by mutex_
};

// The backend of the BackendOwner alive now. Throws std::logic_error when
// there is none.
std::shared_ptr<const Backend> BackendInUse();

}  // namespace serial
