/*
 * Feeds a text into a line from a thread of its own, which advances sent_ by what each write took.
 * The destructor sets stop_ and joins the thread, so the line must outlive the object.
 */
#include "tools/demo/line_flood.h"

#include <chrono>
#include <random>
#include <string_view>

namespace demo {

LineFlood::LineFlood(serial_test::FakeLine& line, std::string text)
    : line_(line), text_(std::move(text)), thread_([this] { Run(); }) {}

LineFlood::~LineFlood() {
  stop_ = true;
  thread_.join();
}

void LineFlood::Run() {
  while (!stop_ && sent_ < text_.size()) {
    const size_t n = line_.TryWrite(std::string_view(text_).substr(sent_, 4096));
    sent_ += n;
    // Nothing was taken, so pause instead of spinning.
    if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string RandomLetters(size_t size, bool upper, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> letter(0, 25);
  const char first = upper ? 'A' : 'a';
  std::string text(size, ' ');
  for (char& c : text) c = static_cast<char>(first + letter(random));
  return text;
}

}  // namespace demo
