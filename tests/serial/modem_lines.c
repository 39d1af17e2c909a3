// Modem lines for pseudo-terminals, linked into the modem-line test alone.
// Linux has none on a pseudo-terminal (the modem-line requests fail with
// ENOTTY), and this machine has no serial port a test may open. So this
// program's own ioctl stands in front of the C library's: on a
// pseudo-terminal the four modem-line requests act on a model of the lines,
// one per device (by device number, so every descriptor of the device sees
// the same lines), that behaves like a UART's: set lines stay set until
// cleared. Every other request, and every other device, goes to the kernel.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "tests/serial/modem_lines.h"

enum { kDevices = 64 };

static pthread_mutex_t model_mutex = PTHREAD_MUTEX_INITIALIZER;
static struct {
  dev_t device;
  int lines;
} model[kDevices];
static int devices;
int modem_line_requests;

// Unix98 pseudo-terminal slaves have majors 136 to 143.
static int PseudoTerminal(int fd, dev_t* device) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return 0;
  *device = info.st_rdev;
  return major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
}

// The lines of `device`; a device seen for the first time has DTR and RTS
// up, as a UART has them once it is opened.
static int* LinesOf(dev_t device) {
  for (int i = 0; i < devices; ++i) {
    if (model[i].device == device) return &model[i].lines;
  }
  if (devices == kDevices) return 0;
  model[devices].device = device;
  model[devices].lines = TIOCM_DTR | TIOCM_RTS;
  return &model[devices++].lines;
}

int ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);

  dev_t device = 0;
  const int modem_request =
      request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
  if (!modem_request || !PseudoTerminal(fd, &device)) {
    static int (*real_ioctl)(int, unsigned long, ...);
    if (!real_ioctl) real_ioctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    return real_ioctl(fd, request, argument);
  }
  const int* given = (const int*)argument;
  pthread_mutex_lock(&model_mutex);
  int* lines = LinesOf(device);
  if (!lines) {
    pthread_mutex_unlock(&model_mutex);
    errno = ENOMEM;
    return -1;
  }
  const int settable = TIOCM_DTR | TIOCM_RTS;
  if (request == TIOCMGET) *(int*)argument = *lines;
  if (request == TIOCMSET) *lines = *given & settable;
  if (request == TIOCMBIS) *lines |= *given & settable;
  if (request == TIOCMBIC) *lines &= ~(*given & settable);
  ++modem_line_requests;
  pthread_mutex_unlock(&model_mutex);
  return 0;
}
