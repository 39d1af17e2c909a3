#include "keyboard/portal/consent.h"

#include "keyboard/left_out.h"

namespace keyboard::portal {

void Consent::PortOpened() {
  stage_ = Stage::kAsking;
}

void Consent::PortClosed() {
  stage_ = Stage::kPortClosed;
  held_.clear();
  dropped_ = false;
  left_out_ = false;
}

void Consent::Agreed() {
  if (stage_ == Stage::kPortClosed) return;
  stage_ = Stage::kWarming;
}

std::vector<Consent::KeyEvent> Consent::Warmed() {
  if (stage_ != Stage::kWarming) return {};
  stage_ = Stage::kReady;
  return std::exchange(held_, {});
}

void Consent::Refused() {
  if (stage_ == Stage::kPortClosed) return;
  stage_ = Stage::kRefused;
  held_.clear();
}

void Consent::BeginText() {
  holding_text_ = held_.size() < held_bound_;
  if (!holding_text_ && (stage_ == Stage::kAsking || stage_ == Stage::kWarming)) dropped_ = true;
}

Consent::Route Consent::Take(KeyEvent event) {
  switch (stage_) {
    case Stage::kReady:
      return Route::kSend;
    case Stage::kAsking:
    case Stage::kWarming:
      if (!holding_text_) return Route::kDrop;
      held_.push_back(event);
      return Route::kHold;
    case Stage::kPortClosed:
    case Stage::kRefused:
      return Route::kDrop;
  }
  return Route::kDrop;
}

void Consent::LeftOut(char32_t character) {
  if (left_out_ || stage_ == Stage::kPortClosed) return;
  left_out_ = true;
  left_out_character_ = character;
}

std::string Consent::Notice() const {
  switch (stage_) {
    case Stage::kPortClosed:
      return {};
    case Stage::kRefused:
      return "Ввод запрещён: рабочий стол не дал разрешения";
    case Stage::kAsking:
    case Stage::kWarming:
      return "Ожидаем разрешения на ввод с клавиатуры…";
    case Stage::kReady:
      break;
  }
  // Short: the status line has room for about seventy characters.
  if (dropped_) return "Часть сканов отброшена: долго ждали разрешения";
  if (!left_out_) return {};
  if (left_out_character_ == 0) return "Клавиши не набраны: раскладка неизвестна";
  return LeftOutNotice(left_out_character_, "его нет в раскладке");
}

}  // namespace keyboard::portal
