// Preloaded into Wine (wineserver and every Wine process) for the tests, so
// that a COM name mapped to a pseudo-terminal behaves as a serial port does
// on Windows in the two ways the tests need and Wine does not give:
//  - Modem lines. Linux refuses the modem-line requests on a pseudo-terminal
//    (ENOTTY), so GetCommModemStatus would always fail. Here it answers like
//    a three-wire cable: every line low; setting DTR or RTS is accepted and
//    does nothing.
//  - Exclusive opening. Wine lets any number of handles open the same device;
//    a serial port admits one opener. Here a second open of a COM device
//    that is still open fails (EBUSY), until the first one is closed.
// Every other request, path and device is left alone.
//
// With PTY_MODEM_LINES=none in the environment the modem lines are not
// given, as on a plain Wine: its driver then reports no comm events on a
// pseudo-terminal.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Unix98 pseudo-terminal slaves have majors 136 to 143.
static int IsPseudoTerminal(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return 0;
  const unsigned int major_number = major(info.st_rdev);
  return major_number >= 136 && major_number <= 143;
}

static int IsModemLineRequest(unsigned long request) {
  return request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
}

static int ModemLinesGiven(void) {
  const char* setting = getenv("PTY_MODEM_LINES");
  return setting == NULL || strcmp(setting, "none") != 0;
}

int ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);

  int (*real_ioctl)(int, unsigned long, ...) =
      (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
  const int result = real_ioctl(fd, request, argument);
  if (result != -1 || errno != ENOTTY || !IsModemLineRequest(request) || !IsPseudoTerminal(fd) ||
      !ModemLinesGiven()) {
    return result;
  }
  if (request == TIOCMGET) *(int*)argument = 0;
  return 0;
}

// Wine opens COM<n> through the prefix's dosdevices/com<n> link.
static int IsComDevicePath(const char* path) {
  const char* name = strrchr(path, '/');
  return name != NULL && strncmp(name, "/com", 4) == 0 && name > path + 10 &&
         strncmp(name - 11, "/dosdevices", 11) == 0;
}

// The lock belongs to the open file description, so it goes with the last
// descriptor of this opening, in whichever process that is.
static int Claim(const char* path, int fd) {
  if (fd < 0 || !IsComDevicePath(path) || !IsPseudoTerminal(fd)) return fd;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  close(fd);
  errno = EBUSY;
  return -1;
}

static mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
}

typedef int (*OpenFunction)(const char*, int, ...);
typedef int (*OpenAtFunction)(int, const char*, int, ...);

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  const OpenFunction real_open = (OpenFunction)dlsym(RTLD_NEXT, "open");
  return Claim(path, real_open(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  const OpenFunction real_open = (OpenFunction)dlsym(RTLD_NEXT, "open64");
  return Claim(path, real_open(path, flags, mode));
}

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  const OpenAtFunction real_openat = (OpenAtFunction)dlsym(RTLD_NEXT, "openat");
  return Claim(path, real_openat(directory, path, flags, mode));
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  const OpenAtFunction real_openat = (OpenAtFunction)dlsym(RTLD_NEXT, "openat64");
  return Claim(path, real_openat(directory, path, flags, mode));
}
