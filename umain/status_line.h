// The status line: the one writer of the window's Label3. Several sources
// have something to say there; the line shows the one that ranks highest
// among those that have something to say now:
//   1. the port scan, from its start until its list is taken (empty until
//      the first poll says it is reading),
//   2. the open port's device being away and waited for,
//   3. the key services' notice (asked afresh each time the line is shown),
//   4. the devices this user may not open, found by the port scan.
// So a notice of the key services shows once the scan or the wait is over,
// and the refused devices stay named for the rest of the run whenever
// nothing more urgent is said.
#pragma once

#include <functional>
#include <string>

class StatusLine {
 public:
  StatusLine(std::function<void(const std::string&)> write,
             std::function<std::string()> key_notice);

  // The scan started: the line is empty until the first poll.
  void PortScanStarted();
  // A poll found the scan still running.
  void PortScanReading();
  // The scan's list was taken; `denied` names the refused devices (empty
  // for none).
  void PortScanEnded(std::string denied);
  // The open port's device went away and is waited for, and the wait ended
  // (the device is back, or it is no longer waited for).
  void DeviceAway(const std::string& port);
  void DeviceWaitEnded();
  // The key services' notice changed by itself.
  void KeyNoticeChanged();

  // What the line says now.
  std::string Text() const;

 private:
  void Show();

  std::function<void(const std::string&)> write_;
  std::function<std::string()> key_notice_;
  bool scanning_ = false;
  std::string scan_;
  bool device_away_ = false;
  std::string away_;
  std::string denied_;
};
