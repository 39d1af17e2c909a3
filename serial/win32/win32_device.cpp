// The Windows backend: a COM port is the device \\.\COMn, driven through the
// communications API with overlapped I/O, so that the watcher's wait for line
// events and a read on the main thread can be in progress at the same time.
#include <windows.h>

#include <cstdint>
#include <string>

#include "serial/backend.h"
#include "serial/device.h"
#include "serial/win32/fail.h"
#include "serial/win32/unique_handle.h"

namespace serial {
namespace {

bool IsDeviceLostError(int error_code) {
  // What drivers answer on a handle whose device was removed: USB serial
  // drivers differ, and Wine's answer for a hung-up tty is among these too
  // (its tests pull a pseudo-terminal out).
  switch (static_cast<DWORD>(error_code)) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_REMOVED:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_FILE_NOT_FOUND:
      return true;
    default:
      return false;
  }
}

using win32::ThrowLastError;
using win32::UniqueHandle;

// The only event the program has a use for. The other nine have no handler,
// and some drivers refuse a mask that asks for modem-line events their
// hardware cannot report.
constexpr DWORD kWatchedEvents = EV_RXCHAR;
// For drivers whose waits come back empty; see WaitForEvents. The interval
// is short enough that a scan is typed without a noticeable delay.
constexpr DWORD kQueueLookIntervalMs = 20;
constexpr int kEmptyCompletionsBeforeLookingOnly = 3;

UniqueHandle NewManualResetEvent() {
  UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) ThrowLastError(step::kOpen);
  return event;
}

class Win32Device final : public Device {
 public:
  explicit Win32Device(UniqueHandle port)
      : port_(std::move(port)),
        stop_(NewManualResetEvent()),
        wait_done_(NewManualResetEvent()),
        read_done_(NewManualResetEvent()) {}

  void RecommendQueueSizes() override {
    if (!::SetupComm(port_.get(), kInputQueueSize, kInputQueueSize))
      ThrowLastError(step::kQueueSizes);
  }

  void ApplyLineSettings() override {
    // Everything not named here is zero: no parity check, no flow control
    // of either kind, DTR and RTS held off (DTR_CONTROL_DISABLE and
    // RTS_CONTROL_DISABLE are 0), no error or end-of-file character. Of the
    // flag bits only fBinary is set, the one Windows insists on.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.fBinary = 1;
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    // Thresholds and characters of XON/XOFF flow control; unused while it
    // is off, but a driver may check them for sense all the same.
    dcb.XonLim = 256;
    dcb.XoffLim = 256;
    dcb.XonChar = 17;
    dcb.XoffChar = 19;
    dcb.EvtChar = 0;
    if (!::SetCommState(port_.get(), &dcb)) ThrowLastError(step::kLineSettings);
  }

  void ApplyTimeouts() override {
    // MAXDWORD interval with zero totals: a read returns at once with what
    // the input queue holds, even nothing. The write values only matter to
    // a writer, and the program never writes.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = 100;
    timeouts.WriteTotalTimeoutConstant = 1000;
    if (!::SetCommTimeouts(port_.get(), &timeouts)) ThrowLastError(step::kTimeouts);
  }

  // A driver that refuses the mask makes every WaitCommEvent fail; the
  // watcher then falls back on looking at the queue (WaitForEvents), so
  // there is nothing to report here.
  void StartWatching() override { ::SetCommMask(port_.get(), kWatchedEvents); }

  // A port without modem lines (Wine's on a pseudo-terminal, some virtual
  // COM drivers) answers ERROR_NOT_SUPPORTED. The states are only read and
  // dropped, so having none is as good as reading them; failing here would
  // leave the port open yet reported as not opened.
  void ReadModemStatus() override {
    DWORD lines = 0;
    if (!::GetCommModemStatus(port_.get(), &lines) && ::GetLastError() != ERROR_NOT_SUPPORTED) {
      ThrowLastError(step::kModemStatus);
    }
  }

  int32_t InputCount() override {
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(port_.get(), &errors, &status)) ThrowLastError(step::kCount);
    return static_cast<int32_t>(status.cbInQue);
  }

  // Main thread. With the time-outs above the read completes at once, but
  // the handle is overlapped, so it is started and then collected.
  int Read(char* buffer, int count) override {
    OVERLAPPED overlapped{};
    overlapped.hEvent = read_done_.get();
    ::ResetEvent(read_done_.get());
    if (!::ReadFile(port_.get(), buffer, static_cast<DWORD>(count), nullptr, &overlapped) &&
        ::GetLastError() != ERROR_IO_PENDING) {
      ThrowLastError(step::kRead);
    }
    DWORD read = 0;
    if (!::GetOverlappedResult(port_.get(), &overlapped, &read, TRUE)) {
      ThrowLastError(step::kReadCompletion);
    }
    return static_cast<int>(read);
  }

  void AbortTransfers() override {
    if (!::PurgeComm(port_.get(), PURGE_TXABORT | PURGE_RXABORT)) ThrowLastError(step::kAbort);
  }

  void Stop() noexcept override { ::SetEvent(stop_.get()); }

  // Watcher thread.
  //
  // Normally this sleeps in one overlapped WaitCommEvent together with the
  // stop event, and comes back when the driver reports EV_RXCHAR. Some
  // drivers do not keep to that. Wine's, on a pseudo-terminal, completes
  // every wait after a few milliseconds as aborted with an empty mask, and
  // burns CPU while the wait is pending (about 15% of a core when waits are
  // reissued back to back); a driver whose device has gone fails every wait
  // at once. Taken at face value either would spin this thread. So after an
  // empty completion the watcher rests on the stop event for a moment and
  // then looks at the input queue itself; and once a few waits in a row
  // have come back empty, it stops asking the driver for events for the
  // rest of this opening and only looks at the queue every so often, which
  // costs next to nothing. With a driver that reports events properly none
  // of this happens and nothing polls.
  //
  // Only bytes beyond the `seen` ones end the wait, so that bytes the
  // handler left unread do not wake the watcher over and over.
  Wake WaitForEvents(int32_t seen) override {
    const auto seen_bytes = static_cast<DWORD>(seen);
    for (;;) {
      if (::WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0) return Wake::kStopped;
      if (lost_) return Wake::kLost;
      if (driver_reports_events_) {
        switch (WaitOnce()) {
          case Outcome::kReceived:
            // A report about the unread bytes alone (Wine's, whenever the
            // queue is not empty) counts as an empty one.
            if (QueuedBytes() > seen_bytes) {
              empty_in_a_row_ = 0;
              return Wake::kReceived;
            }
            [[fallthrough]];
          case Outcome::kEmpty:
            if (++empty_in_a_row_ >= kEmptyCompletionsBeforeLookingOnly) {
              driver_reports_events_ = false;
            }
            break;
          case Outcome::kStopped:
            return Wake::kStopped;
        }
      }
      if (::WaitForSingleObject(stop_.get(), kQueueLookIntervalMs) == WAIT_OBJECT_0) {
        return Wake::kStopped;
      }
      if (QueuedBytes() > seen_bytes) return Wake::kReceived;
    }
  }

  void FinishWatching() noexcept override {
    ::SetCommMask(port_.get(), 0);
    ::PurgeComm(port_.get(), PURGE_TXCLEAR | PURGE_RXCLEAR);
  }

  void Release() noexcept override { port_.Reset(); }

 private:
  enum class Outcome { kReceived, kStopped, kEmpty };

  Outcome WaitOnce() {
    OVERLAPPED overlapped{};
    overlapped.hEvent = wait_done_.get();
    ::ResetEvent(wait_done_.get());
    DWORD mask = 0;
    if (!::WaitCommEvent(port_.get(), &mask, &overlapped)) {
      if (::GetLastError() != ERROR_IO_PENDING) return NoteFailure();
      // The stop event first: when both are signalled, stopping wins, so a
      // steady stream cannot hold off a close.
      const HANDLE handles[] = {stop_.get(), wait_done_.get()};
      if (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0) {
        CancelWait(overlapped);
        return Outcome::kStopped;
      }
      DWORD ignored = 0;
      if (!::GetOverlappedResult(port_.get(), &overlapped, &ignored, FALSE)) {
        return NoteFailure();
      }
    }
    return (mask & EV_RXCHAR) != 0 ? Outcome::kReceived : Outcome::kEmpty;
  }

  // The wait still owns `overlapped` and `mask` until it completes, and both
  // live in WaitOnce's frame: make it complete, then wait until it has.
  // Clearing the mask completes a pending WaitCommEvent; CancelIoEx is for
  // drivers that do not.
  void CancelWait(OVERLAPPED& overlapped) {
    ::SetCommMask(port_.get(), 0);
    ::CancelIoEx(port_.get(), &overlapped);
    DWORD ignored = 0;
    ::GetOverlappedResult(port_.get(), &overlapped, &ignored, TRUE);
  }

  // The input queue's length, or 0 when the driver will not tell.
  DWORD QueuedBytes() {
    DWORD errors = 0;
    COMSTAT status{};
    if (::ClearCommError(port_.get(), &errors, &status)) return status.cbInQue;
    NoteFailure();
    return 0;
  }

  // A failed call of the watcher's: the device may have gone, which the
  // next round of WaitForEvents reports. Anything else is skipped.
  Outcome NoteFailure() {
    if (IsDeviceLostError(static_cast<int>(::GetLastError()))) lost_ = true;
    return Outcome::kEmpty;
  }

  UniqueHandle port_;       // both threads: see Device
  UniqueHandle stop_;       // set by Stop on any thread, waited on by the watcher
  UniqueHandle wait_done_;  // watcher thread only
  UniqueHandle read_done_;  // main thread only
  // Watcher thread only: whether WaitCommEvent is still worth calling.
  int empty_in_a_row_ = 0;
  bool driver_reports_events_ = true;
  bool lost_ = false;  // watcher thread only: a call failed as for a removed device
};

// Nothing is shared between openings here.
class Win32Opener final : public PortOpener {
 public:
  std::unique_ptr<Device> Open(const std::string& port_name) override {
    // "\\.\" reaches every COM port, also those above COM9 that the plain
    // name does not.
    const std::wstring path = L"\\\\.\\" + std::wstring(port_name.begin(), port_name.end());
    UniqueHandle port(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    0,  // no sharing: exclusive
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!port) ThrowLastError(step::kOpen);
    return std::make_unique<Win32Device>(std::move(port));
  }
};

class Win32Backend final : public Backend {
 public:
  std::unique_ptr<PortOpener> MakeOpener() const override {
    return std::make_unique<Win32Opener>();
  }
  int NotOpenErrorCode() const override { return ERROR_INVALID_HANDLE; }
  bool IsDeviceLostError(int error_code) const override {
    return serial::IsDeviceLostError(error_code);
  }
};

}  // namespace

std::unique_ptr<Backend> CreateBackend() {
  return std::make_unique<Win32Backend>();
}

}  // namespace serial
