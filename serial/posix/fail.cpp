#include "serial/posix/fail.h"

#include <cerrno>

#include "serial/cport.h"
#include "serial/port_denied.h"

namespace serial::posix {

void ThrowErrno(const char* step) {
  ThrowError(step, errno);
}

void ThrowError(const char* step, int error) {
  throw EComPort(step, error);
}

void ThrowOpenErrno(const char* step, const std::string& device) {
  const int error = errno;
  // EPERM as well: a security module, or a container's device controller,
  // refuses that way.
  if (error == EACCES || error == EPERM) throw EComPortDenied(step, error, device);
  ThrowError(step, error);
}

}  // namespace serial::posix
