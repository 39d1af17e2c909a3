// TComPort: the serial-port component. Opens one COM port exclusively at
// fixed line settings (9600 8N1, no flow control, DTR and RTS off), watches it
// on a thread of its own and announces received characters on the main
// thread through OnRxChar.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lcl/classes.h"
#include "lcl/sysutils.h"

// A failure of the component: the failing step's text followed by
// " (win error code: N)", N being the system's error number.
class EComPort : public Exception {
 public:
  EComPort(const std::string& step_text, int error_code);
  int ErrorCode() const { return error_code_; }

 private:
  int error_code_;
};

using TRxCharEvent = std::function<void(TObject* sender, int32_t count)>;

class TComPort : public TComponent {
 public:
  explicit TComPort(TComponent* owner);
  ~TComPort() override;  // closes the port first when connected

  // The port name held, "COM1" to "COM16".
  std::string Port() const;
  // Applies the port-name rule; a changed name reopens a connected port.
  void SetPort(std::string_view text);

  bool Connected() const;
  // Writing false closes a connected port; true opens it.
  void SetConnected(bool connected);
  void Open();
  void Close();

  // Raised on the main thread with the number of bytes waiting (at least 1).
  TRxCharEvent OnRxChar;
  // Raised on the main thread when the open port's device has gone (a USB
  // adapter pulled out): the component has let go of it and is no longer
  // connected; Open works again once the device is back. A failure that
  // does not mean a lost device ends the announcements silently instead.
  TNotifyEvent OnDeviceLost;

  // Reads at most `count` waiting bytes without waiting for more; `str` holds
  // exactly the bytes read, and their number is returned.
  int ReadStr(std::string& str, int count);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
