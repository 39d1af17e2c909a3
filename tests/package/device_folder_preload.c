/* Preloaded into the installed program for its check: the packaged program
 * looks up its COM ports in /dev, and a test must never open a real serial
 * device. Every path /dev/ttyACM*, /dev/ttyUSB* or /dev/ttyS* the program
 * opens or looks at is taken from the folder that the environment variable
 * COMWEDGE_PRELOAD_DEVICE_FOLDER names instead (where a test links its
 * pseudo-terminals); every other path passes through untouched. Without
 * that variable the serial names lead nowhere, never to /dev. The program
 * file itself is not changed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdlib.h>

/* Where a serial name goes when it cannot be mapped: a path that does not
 * exist. */
static const char kNowhere[] = "/nonexistent/comwedge-preload/-";

static const char* Mapped(const char* path, char* buffer, size_t size) {
  static const char* const kSerial[] = {"/dev/ttyACM", "/dev/ttyUSB", "/dev/ttyS"};
  if (path == NULL) return path;
  for (size_t i = 0; i < sizeof kSerial / sizeof kSerial[0]; ++i) {
    if (strncmp(path, kSerial[i], strlen(kSerial[i])) == 0) {
      const char* folder = getenv("COMWEDGE_PRELOAD_DEVICE_FOLDER");
      if (folder == NULL || *folder == '\0') return kNowhere;
      /* A name too long to map is sent nowhere rather than to /dev. */
      if (snprintf(buffer, size, "%s/%s", folder, path + 5) >= (int)size) return kNowhere;
      return buffer;
    }
  }
  return path;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static mode_t ModeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return NEXT(open)(Mapped(path, buffer, sizeof buffer), flags, mode);
}

int open64(const char* path, int flags, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return NEXT(open64)(Mapped(path, buffer, sizeof buffer), flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return NEXT(openat)(dir, Mapped(path, buffer, sizeof buffer), flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return NEXT(openat64)(dir, Mapped(path, buffer, sizeof buffer), flags, mode);
}

/* What a fortified build calls for open() without a mode. */
int __open_2(const char* path, int flags) {
  char buffer[4096];
  return NEXT(__open_2)(Mapped(path, buffer, sizeof buffer), flags);
}

int __open64_2(const char* path, int flags) {
  char buffer[4096];
  return NEXT(__open64_2)(Mapped(path, buffer, sizeof buffer), flags);
}

int access(const char* path, int mode) {
  char buffer[4096];
  return NEXT(access)(Mapped(path, buffer, sizeof buffer), mode);
}

int stat(const char* path, struct stat* result) {
  char buffer[4096];
  return NEXT(stat)(Mapped(path, buffer, sizeof buffer), result);
}

int stat64(const char* path, struct stat64* result) {
  char buffer[4096];
  return NEXT(stat64)(Mapped(path, buffer, sizeof buffer), result);
}
