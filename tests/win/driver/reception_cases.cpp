// Cases about what reaches the focused window when chunks arrive while the
// program is still typing: nothing may wait for a later chunk, and a stream
// faster than typing must be typed whole.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "cases.h"
#include "char_recorder.h"
#include "opened_wedge.h"
#include "text.h"
#include "wait.h"

namespace driver {

namespace {

// For texts too long to print: the lengths and where they part.
std::string Difference(const std::string& typed, const std::string& expected) {
  const auto parted = std::mismatch(typed.begin(), typed.end(), expected.begin(), expected.end());
  const size_t at = static_cast<size_t>(parted.first - typed.begin());
  const auto around = [at](const std::string& text) {
    const size_t from = at < 8 ? 0 : at - 8;
    return Visible(text.substr(from, 24));
  };
  return "typed " + std::to_string(typed.size()) + " characters, expected " +
         std::to_string(expected.size()) + "; they part at " + std::to_string(at) + ": typed \"" +
         around(typed) + "\", expected \"" + around(expected) + "\"";
}

void ExpectTyped(const CharRecorder& target, const std::string& expected, const std::string& what,
                 std::chrono::milliseconds limit, Checks& checks) {
  WaitFor([&] { return target.Count() >= expected.size(); }, limit);
  Pump(std::chrono::milliseconds(300));  // anything typed beyond it shows too
  const std::string typed = target.Typed();
  checks.Check(typed == expected, what + ": " + Difference(typed, expected));
}

std::string LongPrefix() {
  const std::string pattern = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string prefix;
  while (prefix.size() < 1500) prefix += pattern;
  prefix.resize(1500);
  return prefix;
}

}  // namespace

// A chunk that arrives while the handler types the prefix of the one before
// belongs to the same scan: it is typed before the postfix, not held back
// until the next chunk starts another scan.
void ChunkDuringTyping(const CaseArguments& arguments, Checks& checks) {
  const std::string prefix = LongPrefix();
  OpenedWedge wedge(arguments, prefix, ">", "1000", checks);
  CharRecorder target;
  checks.Require(target.Focus(), "the driver's window has the focus");

  checks.Require(wedge.scanner.Send("X"), "first chunk sent");
  // The handler types the prefix for most of a second; the second chunk
  // arrives meanwhile, unless the first waited that long to be announced.
  Sleep(40);
  checks.Require(wedge.scanner.Send("Y"), "second chunk sent 40 ms later");
  const std::string first_scan = prefix + "XY>";
  ExpectTyped(target, first_scan, "the scan of two chunks", std::chrono::seconds(60), checks);

  // The next scan, after the postfix, has only its own chunk.
  checks.Require(wedge.scanner.Send("Z"), "next scan sent");
  ExpectTyped(target, first_scan + prefix + "Z>", "the next scan", std::chrono::seconds(60),
              checks);
  wedge.CloseAll(checks);
}

namespace {

// Printable characters, lower and upper case (with and without Shift),
// digits and spaces, in an order that repeats only after a long while.
std::string Stream(size_t size) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .";
  std::string stream(size, ' ');
  uint32_t state = 12345;
  for (char& c : stream) {
    state = state * 1103515245u + 12345u;
    c = alphabet[(state >> 16) % alphabet.size()];
  }
  return stream;
}

struct Sending {
  SerialEnd* end;
  const std::string* bytes;
  bool all_sent;
};

DWORD WINAPI SendAll(void* context) {
  auto* sending = static_cast<Sending*>(context);
  constexpr size_t kPiece = 4096;
  sending->all_sent = true;
  for (size_t at = 0; at < sending->bytes->size() && sending->all_sent; at += kPiece) {
    sending->all_sent = sending->end->Send(sending->bytes->substr(at, kPiece));
  }
  return 0;
}

}  // namespace

// The scanner sends as fast as the line takes it, far faster than typing:
// the driver's queue fills and stays full for most of the time, and every
// byte must still be typed, once and in order.
void FullSpeedStream(const CaseArguments& arguments, Checks& checks) {
  const size_t size = arguments.bytes > 0 ? arguments.bytes : 1024 * 1024;
  const std::string stream = Stream(size);
  OpenedWedge wedge(arguments, "", "", "1000", checks);
  CharRecorder target;
  checks.Require(target.Focus(), "the driver's window has the focus");

  Sending sending{&wedge.scanner, &stream, false};
  HANDLE sender = CreateThread(nullptr, 0, SendAll, &sending, 0, nullptr);
  checks.Require(sender != nullptr, "sender thread started");
  const DWORD started = GetTickCount();
  // Progress must never stop for long: a stall fails here, not at the end.
  size_t last_count = 0;
  DWORD last_progress = started;
  while (target.Count() < size) {
    Pump(std::chrono::milliseconds(200));
    if (target.Count() != last_count) {
      last_count = target.Count();
      last_progress = GetTickCount();
    } else if (GetTickCount() - last_progress > 10000) {
      break;
    }
  }
  const DWORD took = GetTickCount() - started;
  WaitForSingleObject(sender, 30000);
  CloseHandle(sender);
  checks.Check(sending.all_sent, "the whole stream was sent");
  std::printf("stream: %zu of %zu characters typed in %lu ms\n", target.Count(), size,
              static_cast<unsigned long>(took));
  ExpectTyped(target, stream, "the stream", std::chrono::seconds(1), checks);
  wedge.CloseAll(checks);
}

}  // namespace driver
