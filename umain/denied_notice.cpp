#include "umain/denied_notice.h"

std::string DeniedNotice(const std::vector<std::string>& devices) {
  if (devices.empty()) return {};
  std::string text = "Нет доступа к " + devices.front();
  // One line only: the status line shares its row with the credit label.
  if (const size_t more = devices.size() - 1; more > 0) {
    text += " и ещё к " + std::to_string(more) + (more == 1 ? " порту" : " портам");
  }
  return text + ": недостаточно прав";
}
