#include "serial/posix/fail.h"

#include <cerrno>

#include "serial/cport.h"

namespace serial::posix {

void ThrowErrno(const char* step) {
  ThrowError(step, errno);
}

void ThrowError(const char* step, int error) {
  throw EComPort(step, error);
}

}  // namespace serial::posix
