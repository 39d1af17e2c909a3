// A folder of pseudo-terminals for the serial tests: each test makes its own
// and points the POSIX backend at it, so no test ever opens a real serial
// device (on the test machine the first on-board serial port is the console).
#pragma once

#include <termios.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "serial/backend.h"
#include "serial/posix/paths.h"
#include "serial/posix/unique_fd.h"

namespace serial_test {

// The far end of one port: the master side of a pseudo-terminal, whose
// slave side is linked into the folder under a device name.
class FakeLine {
 public:
  FakeLine(serial::posix::UniqueFd master, serial::posix::UniqueFd slave, std::string slave_path);

  // Sends bytes to the port, all of them (blocking).
  void Write(std::string_view bytes);
  // Sends what fits without blocking; returns how many bytes went.
  size_t TryWrite(std::string_view bytes);
  // The slave's line settings, as the port sees them (termios ioctls on a
  // master act on its slave).
  termios Settings() const;
  void SetSettings(const termios& settings);
  // The bytes waiting in the port's input queue, whoever holds the port.
  int QueuedForPort() const;
  // Whether the port's tty is exclusive (TIOCEXCL), whoever made it so.
  bool IsExclusive() const;
  // Closes the master side: the port's tty is hung up, as when a USB
  // adapter is pulled out.
  void HangUp();

  const std::string& slave_path() const { return slave_path_; }

 private:
  serial::posix::UniqueFd master_;
  // Held only to look at the port's queue (QueuedForPort): opened before
  // the port is, so TIOCEXCL does not stand in its way, and it takes no lock.
  // Not held for a port that another process opens (PtyFolder).
  serial::posix::UniqueFd slave_;
  std::string slave_path_;
};

class PtyFolder {
 public:
  // Makes a fresh folder with one pseudo-terminal per device name (the
  // names COM ports map to, e.g. "ttyACM0" for COM1) and puts a backend in
  // use whose device folder and lock folder it is.
  //
  // Each line holds its port's slave side, which a process that is not
  // this one would count as another program holding the port. For ports
  // another process opens, `hold_ports` false: then bytes can be sent only
  // while someone has the port open (a master refuses to write to a slave
  // no one has open), and QueuedForPort cannot be asked.
  explicit PtyFolder(const std::vector<std::string>& device_names, bool hold_ports = true);
  ~PtyFolder();
  PtyFolder(const PtyFolder&) = delete;
  PtyFolder& operator=(const PtyFolder&) = delete;

  FakeLine& operator[](const std::string& device_name) { return lines_.at(device_name); }
  const std::string& path() const { return path_; }

  // The backend's folders; changing them puts a backend with the new ones
  // in use, for the openings that follow.
  const serial::posix::Paths& paths() const { return paths_; }
  void SetPaths(serial::posix::Paths paths);

 private:
  std::string path_;
  serial::posix::Paths paths_;
  serial::BackendOwner backend_;
  std::map<std::string, FakeLine> lines_;
};

}  // namespace serial_test
