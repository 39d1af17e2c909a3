/*
 * Each event stores its own source's state, then the line is worked out afresh, so an outranked
 * text is kept and reappears once the higher source falls silent.
 */
#include "umain/status_line.h"

#include <utility>

StatusLine::StatusLine(std::function<void(const std::string&)> write,
                       std::function<std::string()> key_notice)
    : write_(std::move(write)), key_notice_(std::move(key_notice)) {}

void StatusLine::PortScanStarted() {
  scanning_ = true;
  scan_.clear();
  Show();
}

void StatusLine::PortScanReading() {
  scan_ = "Читаем порты....";
  Show();
}

void StatusLine::PortScanEnded(std::string denied) {
  scanning_ = false;
  denied_ = std::move(denied);
  Show();
}

void StatusLine::DeviceAway(const std::string& port) {
  device_away_ = true;
  away_ = port + ": устройство отключено, ждём его…";
  Show();
}

void StatusLine::DeviceWaitEnded() {
  // StopWaitingForDevice and a successful reopening both end here; without a wait the line is not
  // rewritten.
  if (!device_away_) return;
  device_away_ = false;
  Show();
}

void StatusLine::KeyNoticeChanged() {
  Show();
}

std::string StatusLine::Text() const {
  // Returned even when empty, so no lower source shows before the first poll.
  if (scanning_) return scan_;
  if (device_away_) return away_;
  if (std::string notice = key_notice_(); !notice.empty()) return notice;
  return denied_;
}

void StatusLine::Show() {
  write_(Text());
}
