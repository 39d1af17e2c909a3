// A console check of the Windows backend under Wine, on a null-modem pair
// of COM ports: the line settings and time-outs the opened port reads back;
// bytes that arrive while the handler is busy must be announced as soon as
// it returns, and a stream far faster than the handler must come through
// whole; a close while the partner goes on writing must not wait for the
// stream to end.
//   serial_backlog_check <port> <partner>
// Prints one line per failed check and "passed" or "FAILED" at the end;
// exit code 0 when every check held.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "lcl/application.h"
#include "lcl/headless/headless.h"
#include "serial/backend.h"
#include "serial/cport.h"

namespace {

// Progress is looked for this long before the stream counts as stalled.
constexpr auto kStalled = std::chrono::seconds(10);

int failures = 0;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::printf("FAILED: %s\n", what.c_str());
  std::fflush(stdout);
}

// The partner's end: plain blocking writes.
class Partner {
 public:
  explicit Partner(const std::string& name)
      : port_(::CreateFileA(("\\\\.\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr)) {
    DCB line{};
    line.DCBlength = sizeof line;
    ::GetCommState(port_, &line);
    line.BaudRate = CBR_9600;
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = TRUE;
    ::SetCommState(port_, &line);
  }
  ~Partner() {
    if (Opened()) ::CloseHandle(port_);
  }
  bool Opened() const { return port_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return port_; }
  bool Send(const std::string& bytes) {
    DWORD written = 0;
    return ::WriteFile(port_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }

 private:
  HANDLE port_;
};

struct Opened {
  TComPort port{nullptr};
  std::string received;
  int announcements = 0;
  explicit Opened(const std::string& name) { port.SetPort(name); }
};

// Reports and ends the process at once: a sender stuck in a write after a
// stall, and the partner's handle it writes to, go with it.
[[noreturn]] void Finish() {
  std::printf("%s\n", failures == 0 ? "passed" : "FAILED");
  std::fflush(stdout);
  ::ExitProcess(failures == 0 ? 0 : 1);
}

lcl::headless::HeadlessWidgetset& Loop() {
  return lcl::headless::Current();
}

// A while with the port open and nothing arriving, in which a driver whose
// waits come back empty has the backend looking at the queue only.
void Settle() {
  Loop().WaitUntil([] { return false; }, std::chrono::milliseconds(300));
}

// The component keeps its handle to itself; it is the one communications
// handle of this process besides the partner's. Handle values are multiples
// of four.
HANDLE FindPortHandle(HANDLE partner) {
  for (uintptr_t value = 4; value < 0x10000; value += 4) {
    const auto handle = reinterpret_cast<HANDLE>(value);
    DCB line{};
    line.DCBlength = sizeof line;
    if (handle != partner && ::GetFileType(handle) == FILE_TYPE_CHAR &&
        ::GetCommState(handle, &line)) {
      return handle;
    }
  }
  return nullptr;
}

// What the driver holds after opening: 9600 baud, 8N1, no flow control of
// either kind, DTR and RTS off, no error or null handling; reads that return
// at once with what the queue holds.
void LineSettingsReadBack(const std::string& name, Partner& partner) {
  Opened opened(name);
  opened.port.Open();
  HANDLE port = FindPortHandle(partner.Handle());
  Check(port != nullptr, "the opened port's handle found");
  if (port == nullptr) return;
  DCB line{};
  line.DCBlength = sizeof line;
  Check(::GetCommState(port, &line) != FALSE, "GetCommState");
  const struct {
    const char* field;
    unsigned long value, expected;
  } fields[] = {{"BaudRate", line.BaudRate, CBR_9600},
                {"ByteSize", line.ByteSize, 8},
                {"Parity", line.Parity, NOPARITY},
                {"StopBits", line.StopBits, ONESTOPBIT},
                {"fBinary", line.fBinary, 1},
                {"fParity", line.fParity, 0},
                {"fOutxCtsFlow", line.fOutxCtsFlow, 0},
                {"fOutxDsrFlow", line.fOutxDsrFlow, 0},
                {"fDtrControl", line.fDtrControl, DTR_CONTROL_DISABLE},
                {"fRtsControl", line.fRtsControl, RTS_CONTROL_DISABLE},
                {"fDsrSensitivity", line.fDsrSensitivity, 0},
                {"fOutX", line.fOutX, 0},
                {"fInX", line.fInX, 0},
                {"fErrorChar", line.fErrorChar, 0},
                {"fNull", line.fNull, 0},
                {"fAbortOnError", line.fAbortOnError, 0},
                {"XonChar", static_cast<unsigned char>(line.XonChar), 17},
                {"XoffChar", static_cast<unsigned char>(line.XoffChar), 19}};
  // Without modem lines (a pseudo-terminal under a plain Wine) the driver
  // cannot tell the state of DTR and RTS and reports them on.
  DWORD lines = 0;
  const bool has_modem_lines = ::GetCommModemStatus(port, &lines) != FALSE;
  for (const auto& row : fields) {
    const std::string field = row.field;
    if (!has_modem_lines && (field == "fDtrControl" || field == "fRtsControl")) continue;
    Check(row.value == row.expected, std::string("line setting ") + row.field + " is " +
                                         std::to_string(row.value) + ", expected " +
                                         std::to_string(row.expected));
  }
  COMMTIMEOUTS timeouts{};
  Check(::GetCommTimeouts(port, &timeouts) != FALSE, "GetCommTimeouts");
  const struct {
    const char* field;
    DWORD value, expected;
  } times[] = {{"ReadIntervalTimeout", timeouts.ReadIntervalTimeout, MAXDWORD},
               {"ReadTotalTimeoutMultiplier", timeouts.ReadTotalTimeoutMultiplier, 0},
               {"ReadTotalTimeoutConstant", timeouts.ReadTotalTimeoutConstant, 0},
               {"WriteTotalTimeoutMultiplier", timeouts.WriteTotalTimeoutMultiplier, 100},
               {"WriteTotalTimeoutConstant", timeouts.WriteTotalTimeoutConstant, 1000}};
  for (const auto& row : times) {
    Check(row.value == row.expected, std::string("time-out ") + row.field + " is " +
                                         std::to_string(row.value) + ", expected " +
                                         std::to_string(row.expected));
  }
  opened.port.Close();
}

// A byte that arrives while the handler is busy with the one before comes
// out without waiting for another one; five times over, each byte sent by
// the handler of the one before.
void ByteDuringHandler(const std::string& name, Partner& partner) {
  const std::string expected = "ABCDE";
  Opened opened(name);
  opened.port.OnRxChar = [&](TObject*, int32_t count) {
    ++opened.announcements;
    std::string chunk;
    opened.port.ReadStr(chunk, count);
    opened.received += chunk;
    if (opened.received.size() < expected.size()) {
      // Arrives while this handler still runs, as it would while typing.
      Check(partner.Send(expected.substr(opened.received.size(), 1)), "next byte sent");
      Sleep(300);
    }
  };
  opened.port.Open();
  Settle();
  Check(partner.Send(expected.substr(0, 1)), "first byte sent");
  Loop().WaitUntil([&] { return opened.received.size() >= expected.size(); }, kStalled);
  Check(opened.received == expected, "bytes during the handler: received \"" + opened.received +
                                         "\" with no byte after it, expected \"" + expected + "\"");
  opened.port.Close();
}

// Bytes the handler saw and left unread are not announced again and again;
// with the next byte they are announced together.
void LeftUnread(const std::string& name, Partner& partner) {
  Opened opened(name);
  int32_t last_count = 0;
  opened.port.OnRxChar = [&](TObject*, int32_t count) {
    ++opened.announcements;
    last_count = count;
    // Read with the second announcement only, so nothing is left behind.
    if (opened.announcements > 1) opened.port.ReadStr(opened.received, count);
  };
  opened.port.Open();
  Check(partner.Send("A"), "byte sent");
  Loop().WaitUntil([&] { return opened.announcements > 0; }, kStalled);
  Loop().WaitUntil([] { return false; }, std::chrono::milliseconds(500));
  Check(opened.announcements == 1,
        "an unread byte was announced " + std::to_string(opened.announcements) + " times");
  Check(partner.Send("B"), "next byte sent");
  Loop().WaitUntil([&] { return opened.announcements > 1; }, kStalled);
  Check(opened.announcements == 2 && last_count == 2,
        "with the next byte: " + std::to_string(opened.announcements) +
            " announcements, the last of " + std::to_string(last_count) + " bytes");
  opened.port.Close();
}

std::string Stream(size_t size) {
  std::string stream(size, ' ');
  uint32_t state = 2024;
  for (char& c : stream) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>('!' + (state >> 16) % 94);
  }
  return stream;
}

struct Sending {
  Partner* partner;
  const std::string* stream;
  bool all_sent = true;
};

DWORD WINAPI SendAll(void* context) {
  auto& sending = *static_cast<Sending*>(context);
  for (size_t at = 0; at < sending.stream->size() && sending.all_sent; at += 4096) {
    sending.all_sent = sending.partner->Send(sending.stream->substr(at, 4096));
  }
  return 0;
}

// The partner writes as fast as the line takes it while the handler spends
// a while on every chunk: the input queue is full whenever the handler
// returns, and the stream must still come through, whole and in order.
void FullSpeed(const std::string& name, Partner& partner) {
  const std::string stream = Stream(256 * 1024);
  Opened opened(name);
  opened.port.OnRxChar = [&](TObject*, int32_t count) {
    std::string chunk;
    opened.port.ReadStr(chunk, count);
    opened.received += chunk;
    Sleep(20);
  };
  opened.port.Open();
  Settle();
  Sending sending{&partner, &stream};
  HANDLE sender = ::CreateThread(nullptr, 0, SendAll, &sending, 0, nullptr);
  size_t progress = 0;
  while (opened.received.size() < stream.size()) {
    Loop().WaitUntil([&] { return opened.received.size() != progress; }, kStalled);
    if (opened.received.size() == progress) break;
    progress = opened.received.size();
  }
  opened.port.Close();
  // After a stall the sender may be stuck in a write for good; the
  // process's end takes it down.
  const bool sent = ::WaitForSingleObject(sender, 5000) == WAIT_OBJECT_0 && sending.all_sent;
  ::CloseHandle(sender);
  Check(sent, "the whole stream was sent");
  Check(opened.received == stream,
        "full speed: received " + std::to_string(opened.received.size()) + " of " +
            std::to_string(stream.size()) + " bytes" +
            (opened.received.size() == stream.size() ? ", changed" : ""));
}

struct EndlessSending {
  Partner* partner;
  std::atomic<bool> stop{false};
  std::atomic<bool> ended{false};  // stopped by itself, after kStalled
};

DWORD WINAPI SendUntilStopped(void* context) {
  auto& sending = *static_cast<EndlessSending*>(context);
  const std::string piece = Stream(256);
  const auto give_up = std::chrono::steady_clock::now() + kStalled;
  while (!sending.stop && std::chrono::steady_clock::now() < give_up) {
    if (!sending.partner->Send(piece)) break;
  }
  sending.ended = true;
  return 0;
}

// "Закрыть" while the partner writes without a pause and the handler takes
// a while over every chunk: from the call of Close on, no new announcement
// starts (a hand-off the watcher has already begun is still carried out),
// and the close returns while the partner is still writing. Run last: the
// sender may stay stuck in a write once no one reads the port.
void CloseUnderStream(const std::string& name, Partner& partner) {
  Opened opened(name);
  bool closing = false;
  int after_close = 0;
  opened.port.OnRxChar = [&](TObject*, int32_t count) {
    ++opened.announcements;
    if (closing) ++after_close;
    std::string chunk;
    opened.port.ReadStr(chunk, count);
    opened.received += chunk;
    Sleep(10);
  };
  opened.port.Open();
  Settle();
  EndlessSending sending{&partner};
  HANDLE sender = ::CreateThread(nullptr, 0, SendUntilStopped, &sending, 0, nullptr);
  Loop().WaitUntil([&] { return opened.announcements >= 20; }, kStalled);
  Check(opened.announcements >= 20,
        "chunks while streaming: " + std::to_string(opened.announcements));
  closing = true;
  const auto start = std::chrono::steady_clock::now();
  opened.port.Close();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const bool still_sending = !sending.ended;
  sending.stop = true;
  std::printf("close under a stream: %.3f s, %d chunks handled after Close()\n", took.count(),
              after_close);
  Check(after_close <= 1,
        std::to_string(after_close) + " chunks handled after Close(), at most 1 expected");
  Check(still_sending, "the close returned only once the partner had stopped writing");
  ::CloseHandle(sender);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: serial_backlog_check <port> <partner>\n");
    return 2;
  }
  serial::BackendOwner ports(serial::CreateBackend());
  TApplication app(lcl::CreateWidgetset());
  try {
    Partner partner(argv[2]);
    Check(partner.Opened(), std::string("partner ") + argv[2] + " opens");
    if (partner.Opened()) {
      LineSettingsReadBack(argv[1], partner);
      ByteDuringHandler(argv[1], partner);
      LeftUnread(argv[1], partner);
      FullSpeed(argv[1], partner);
      CloseUnderStream(argv[1], partner);
    }
    Finish();
  } catch (const std::exception& e) {
    Check(false, std::string("error ") + e.what());
  }
  Finish();
}
