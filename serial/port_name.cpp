/*
 * Reduces a text to a number and rebuilds the name from it, so spellings of one port compare
 * equal; a failed conversion is caught here and does not reach the caller.
 */
#include "serial/port_name.h"

#include "lcl/sysutils.h"

namespace {

constexpr int kFirstPort = 1;
constexpr int kLastPort = 16;

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsWithCom(std::string_view text) {
  if (text.size() < 3) return false;
  return AsciiUpper(text[0]) == 'C' && AsciiUpper(text[1]) == 'O' && AsciiUpper(text[2]) == 'M';
}

}  // namespace

std::string ComPortName(std::string_view text) {
  // Only one prefix goes: "COMCOM3" leaves "COM3", which is no number and gives COM1.
  if (StartsWithCom(text)) text.remove_prefix(3);
  int number;
  try {
    number = StrToInt(text);
  } catch (const EConvertError&) {
    number = kFirstPort;
  }
  if (number < kFirstPort || number > kLastPort) number = kFirstPort;
  return "COM" + std::to_string(number);
}
