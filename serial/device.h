// The seam between the portable component (cport.cpp, watcher.cpp) and the
// one backend this platform links: serial/posix on Linux, serial/win32 on
// Windows. The backend (backend.h) opens the Device behind it.
//
// The component calls the steps in the order its opening and closing
// sequences need; each step that can fail throws EComPort with its own text
// from serial::step and the system's error number, so that both backends
// report the same failures in the same words.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace serial {

// The texts of the failing steps. The names are those of the Win32 calls
// that carry each step out; the POSIX backend reuses them for its own
// equivalent so that a failure reads the same on both systems.
namespace step {
inline constexpr char kOpen[] = "Unable to open com port";
inline constexpr char kQueueSizes[] = "SetupComm function failed";
inline constexpr char kLineSettings[] = "SetCommState function failed";
inline constexpr char kTimeouts[] = "SetCommTimeouts failed";
inline constexpr char kModemStatus[] = "GetCommModemStatus function failed";
inline constexpr char kCount[] = "ClearCommError function failed";
inline constexpr char kRead[] = "ReadFile function failed";
inline constexpr char kReadCompletion[] = "Unable to get async status";
inline constexpr char kAbort[] = "PurgeComm function failed";
}  // namespace step

// The input queue the component recommends to the driver, and the most
// bytes one announcement counts: data arriving faster than it can be typed
// is taken a kilobyte per hand-off, so that a click or a close request
// never waits behind more than that.
inline constexpr int32_t kInputQueueSize = 1024;

// What the watcher's wait came back with.
enum class Wake {
  kReceived,  // characters may have arrived: look at the input queue
  kStopped,   // the stop signal came
  kLost,      // the device has gone (unplugged): nothing more will come from it
};

// One opened device. Destroying it releases the device.
//
// Threads: the controlling thread (the one that opens and closes, normally
// the main thread) calls the configuration steps, AbortTransfers and Stop;
// the main thread calls InputCount and Read during a hand-off; the watcher
// thread calls InputCount, WaitForEvents and FinishWatching, and nothing
// else. The component guarantees that the watcher has ended before the
// device is destroyed.
//
// The reception rules (what is announced, how much at a time, and that the
// stop signal wins) are the watcher's (watcher.h); a backend only counts,
// reads and waits as told here.
class Device {
 public:
  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  virtual ~Device() = default;

  // Opening sequence, step 4, in this order.
  virtual void RecommendQueueSizes() = 0;
  virtual void ApplyLineSettings() = 0;
  virtual void ApplyTimeouts() = 0;
  // Opening sequence, step 5: from here on the driver reports received
  // characters to WaitForEvents.
  virtual void StartWatching() = 0;
  // Opening sequence, step 6. The states are read and dropped: nothing in
  // the program listens to the modem lines.
  virtual void ReadModemStatus() = 0;

  // The number of bytes waiting in the driver's input queue, all of them
  // (the watcher caps what it announces). Main or watcher thread.
  virtual int32_t InputCount() = 0;
  // Reads at most `count` bytes into `buffer` without waiting for more;
  // returns how many were read. Keeps no account of what was read.
  virtual int Read(char* buffer, int count) = 0;

  // Closing sequence: abort the transfers in progress in both directions.
  virtual void AbortTransfers() = 0;
  // Any thread: makes the watcher's current or next WaitForEvents return
  // kStopped. Never fails.
  virtual void Stop() noexcept = 0;

  // Watcher thread: sleeps until characters arrive beyond the `seen` bytes
  // that already wait in the input queue, until the stop signal comes or
  // until the device has gone. A stop signal given before or during the
  // call is returned before anything else. A report about the `seen` bytes
  // alone does not end the wait (some drivers report a queue that is not
  // empty over and over); kReceived without new bytes now and then is
  // harmless, since the watcher looks at the queue itself. Reports that
  // cannot be collected are skipped inside.
  virtual Wake WaitForEvents(int32_t seen) = 0;
  // Watcher thread, on its way out: watch nothing more and discard both
  // driver queues. Never fails: there is no one left to tell.
  virtual void FinishWatching() noexcept = 0;

  // Main thread, once the watcher has reported the device lost and will not
  // touch it again: lets go of the device at once. A pulled USB adapter
  // keeps its device name only while no one holds the old one, so holding
  // it until the next opening could give the returning device another name.
  // Only Stop may be called afterwards.
  virtual void Release() noexcept = 0;
};

}  // namespace serial
