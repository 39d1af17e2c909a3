/*
 * Keeps a stage that the session's answers move, and routes key events by it: held while asking or
 * warming, sent when ready, dropped otherwise. BeginScan marks where a scan starts in the held
 * queue, BeginText checks the bound, Take routes single events and Warmed hands the queue over.
 * Notice makes one line from the stage and the flags the other methods leave behind.
 */
#include "keyboard/portal/consent.h"

#include "keyboard/left_out.h"

namespace keyboard::portal {

void Consent::PortOpened() {
  stage_ = Stage::kAsking;
  cleared_ = false;
}

void Consent::PortClosed() {
  // Read before the stage and the queue are reset below, which would erase the answer.
  const bool holding = stage_ == Stage::kAsking || stage_ == Stage::kWarming;
  cleared_ = holding && !held_.empty();
  stage_ = Stage::kPortClosed;
  held_.clear();
  scan_start_ = 0;
  dropping_scan_ = false;
  dropped_ = false;
  restarted_ = false;
  keys_lost_ = false;
  left_out_ = false;
}

void Consent::Agreed() {
  // An answer that arrives after the port has closed must not start a session's stages again.
  if (stage_ == Stage::kPortClosed) return;
  stage_ = Stage::kWarming;
}

std::vector<Consent::KeyEvent> Consent::Warmed() {
  if (stage_ != Stage::kWarming) return {};
  stage_ = Stage::kReady;
  restarted_ = false;
  // The queue is now empty: an old index of 40 would let BeginText's cut keep 40 events of a scan
  // it drops.
  scan_start_ = 0;
  return std::exchange(held_, {});
}

void Consent::Refused() {
  if (stage_ == Stage::kPortClosed) return;
  stage_ = Stage::kRefused;
  held_.clear();
  scan_start_ = 0;
}

void Consent::Lost(bool keys_lost) {
  if (stage_ == Stage::kPortClosed || stage_ == Stage::kRefused) return;
  // Held events of a session that was warming stay held for the next.
  stage_ = Stage::kAsking;
  restarted_ = true;
  // Once set it stays until the port closes, even if a later loss took no keys.
  keys_lost_ = keys_lost_ || keys_lost;
}

void Consent::BeginScan() {
  scan_start_ = held_.size();
  dropping_scan_ = false;
}

void Consent::BeginText() {
  if (dropping_scan_) return;
  if (stage_ != Stage::kAsking && stage_ != Stage::kWarming) return;
  // The bound is checked only between texts, so one text may overrun it: with 16380 held of 16384,
  // a text of 20 events is still held whole, and the next text finds 16400 and drops its scan.
  if (held_.size() < held_bound_) return;
  // The scan does not fit: what of it was held goes too.
  held_.resize(scan_start_);
  dropping_scan_ = true;
  dropped_ = true;
}

Consent::Route Consent::Take(KeyEvent event) {
  // Comes before the stage, so the rest of a dropped scan stays out even if the desktop agrees
  // halfway through it.
  if (dropping_scan_) return Route::kDrop;
  switch (stage_) {
    case Stage::kReady:
      return Route::kSend;
    case Stage::kAsking:
    case Stage::kWarming:
      held_.push_back(event);
      return Route::kHold;
    case Stage::kPortClosed:
    case Stage::kRefused:
      return Route::kDrop;
  }
  return Route::kDrop;
}

void Consent::LeftOut(char32_t character, Why why) {
  if (left_out_ || stage_ == Stage::kPortClosed) return;
  left_out_ = true;
  left_out_character_ = character;
  left_out_why_ = why;
}

std::string Consent::Notice() const {
  // Short: the status line has room for about seventy characters.
  switch (stage_) {
    case Stage::kPortClosed:
      if (cleared_) return "Сканы не набраны: порт закрыт до разрешения ввода";
      return {};
    case Stage::kRefused:
      return "Ввод запрещён: рабочий стол не дал разрешения";
    case Stage::kAsking:
    case Stage::kWarming:
      if (restarted_) return "Портал ввода перезапущен: ожидаем разрешения…";
      return "Ожидаем разрешения на ввод с клавиатуры…";
    case Stage::kReady:
      break;
  }
  // Only the ready stage gets here. The order is the precedence: lost keys hide dropped scans, and
  // those hide a left-out character.
  if (keys_lost_) return "Часть знаков не набрана: портал ввода перезапускался";
  if (dropped_) return "Часть сканов отброшена: долго ждали разрешения";
  if (!left_out_) return {};
  const bool unknown = left_out_why_ == Why::kLayoutUnknown;
  if (left_out_character_ == 0) {
    return unknown ? "Клавиши не набраны: раскладка неизвестна"
                   : "Клавиши не набраны: их нет в раскладке";
  }
  return LeftOutNotice(left_out_character_,
                       unknown ? "раскладка неизвестна" : "его нет в раскладке");
}

}  // namespace keyboard::portal
