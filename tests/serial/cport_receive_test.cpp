// Announcement of received characters: order, one hand-off at a time, the
// string read, closing while data flows, hang-ups and failures.
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <thread>

#include "tests/serial/pty_folder.h"
#include "tests/serial/serial_fixture.h"

namespace serial_test {
namespace {

using ReceiveTest = SerialTest;

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(random));
  return bytes;
}

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST_F(ReceiveTest, ALongStreamArrivesByteForByteInOrderedChunks) {
  PtyFolder folder({"ttyACM0"});
  TComPort port(nullptr);
  Reception reception;
  reception.Bind(port);
  port.Open();

  // Every byte value, NUL and line ends included, in pieces of varying size
  // so that chunks cut across them.
  const std::string stream = RandomBytes(256 * 1024, 7);
  std::thread writer([&] {
    std::mt19937 random(11);
    std::uniform_int_distribution<size_t> piece(1, 3000);
    for (size_t at = 0; at < stream.size();) {
      const size_t n = std::min(piece(random), stream.size() - at);
      folder["ttyACM0"].Write(std::string_view(stream).substr(at, n));
      at += n;
    }
  });
  const bool complete = ServeUntil([&] { return reception.received.size() >= stream.size(); }, 30s);
  writer.join();
  ASSERT_TRUE(complete) << reception.received.size() << " of " << stream.size();
  EXPECT_TRUE(reception.received == stream) << "the bytes read differ from those written";
  EXPECT_GT(reception.calls.size(), 1u);
  for (const Reception::Call& call : reception.calls) {
    ASSERT_GT(call.count, 0);
    // The read never waits and the count is what was there: all of it comes.
    ASSERT_EQ(call.bytes.size(), static_cast<size_t>(call.count));
  }
  EXPECT_FALSE(reception.overlapped);
  EXPECT_FALSE(reception.off_main_thread);
  port.Close();
}

TEST_F(ReceiveTest, BytesLeftUnreadAreNotAnnouncedAgainUntilMoreArrive) {
  PtyFolder folder({"ttyACM0"});
  TComPort port(nullptr);
  Reception reception;
  reception.read = false;
  reception.Bind(port);
  port.Open();

  // The tty layer may wake its pollers more than once for one write (under
  // load a second wake-up can come a while later), and each wake-up is an
  // edge; what must not happen is a stream of announcements for bytes that
  // merely stay unread, as a level-triggered wait would give.
  folder["ttyACM0"].Write("0123456789");
  ASSERT_TRUE(
      ServeUntil([&] { return !reception.calls.empty() && reception.calls.back().count == 10; }));
  ServeFor(300ms);
  ASSERT_LE(reception.calls.size(), 3u);
  for (const auto& call : reception.calls) EXPECT_LE(call.count, 10);

  // New bytes bring the old ones along in the count.
  folder["ttyACM0"].Write("abcde");
  ASSERT_TRUE(ServeUntil([&] { return reception.calls.back().count == 15; }));
  port.Close();
}

// A burst larger than the input queue the component asks for (1024 bytes)
// is announced a queue at a time, each piece right after the one before was
// read, with no further arrival needed to bring the rest.
TEST_F(ReceiveTest, ABurstLargerThanTheQueueIsAnnouncedAQueueAtATimeAndWhole) {
  PtyFolder folder({"ttyACM0"});
  TComPort port(nullptr);
  Reception reception;
  reception.Bind(port);
  port.Open();
  // Written while nobody serves, so that it all waits in the tty at once.
  const std::string burst = RandomBytes(3500, 5);
  folder["ttyACM0"].Write(burst);
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(ServeUntil([&] { return reception.received.size() >= burst.size(); }))
      << reception.received.size() << " of " << burst.size();
  EXPECT_TRUE(reception.received == burst);
  EXPECT_GE(reception.calls.size(), 4u);
  for (const Reception::Call& call : reception.calls) {
    EXPECT_LE(call.count, 1024);
    EXPECT_EQ(call.bytes.size(), static_cast<size_t>(call.count));
  }
  port.Close();
}

// Only a read brings the rest of a cut count: a handler that leaves the
// bytes where they are does not make the watcher spin on them.
TEST_F(ReceiveTest, ACutCountLeftUnreadIsNotAnnouncedOverAndOver) {
  PtyFolder folder({"ttyACM0"});
  TComPort port(nullptr);
  Reception reception;
  reception.read = false;
  reception.Bind(port);
  port.Open();
  folder["ttyACM0"].Write(std::string(3000, 'x'));
  ASSERT_TRUE(ServeUntil([&] { return !reception.calls.empty(); }));
  ServeFor(300ms);
  EXPECT_LE(reception.calls.size(), 3u);
  for (const auto& call : reception.calls) EXPECT_EQ(call.count, 1024);
  port.Close();
}

TEST_F(ReceiveTest, NothingIsAnnouncedWithoutAHandlerAndNothingIsLostForALaterOne) {
  PtyFolder folder({"ttyACM0"});
  TComPort port(nullptr);
  port.Open();
  folder["ttyACM0"].Write("early");
  ServeFor(100ms);  // counted, but there is no one to tell

  Reception reception;
  reception.Bind(port);
  folder["ttyACM0"].Write("late");
  ASSERT_TRUE(ServeUntil([&] { return reception.received == "earlylate"; }));
  port.Close();
}

TEST_F(ReceiveTest, AChunkAnnouncedBeforeTheCloseIsHandledDuringIt) {
  PtyFolder folder({"ttyACM0"});
  for (int round = 0; round < 20; ++round) {
    TComPort port(nullptr);
    Reception reception;
    reception.Bind(port);
    port.Open();
    folder["ttyACM0"].Write("chunk");
    // Not serving: once the watcher has announced the chunk it waits for
    // the main thread, which only gets to it inside Close. (A fixed sleep
    // here was too short on a loaded machine, and then no chunk had been
    // announced before the close.)
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!Application->HandOffWaiting() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(Application->HandOffWaiting()) << "round " << round;
    ASSERT_TRUE(reception.calls.empty());
    port.Close();
    ASSERT_EQ(reception.received, "chunk") << "round " << round;
    EXPECT_FALSE(port.Connected());
  }
}

TEST_F(ReceiveTest, ClosingWhileDataStreamsNeverDeadlocks) {
  PtyFolder folder({"ttyACM0"});
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    const std::string burst(64, 'z');
    while (writing.load()) {
      if (folder["ttyACM0"].TryWrite(burst) == 0) std::this_thread::sleep_for(100us);
    }
  });

  TComPort port(nullptr);
  Reception reception;
  reception.Bind(port);
  for (int round = 0; round < 300; ++round) {
    port.Open();
    const size_t before = reception.calls.size();
    // Alternate between closing at once and closing once chunks flow, so
    // that the close meets the watcher both asleep and mid-hand-off.
    if (round % 2 == 1) {
      ASSERT_TRUE(ServeUntil([&] { return reception.calls.size() > before; }));
    }
    port.Close();
    ASSERT_FALSE(port.Connected());
  }
  writing = false;
  writer.join();
  EXPECT_FALSE(reception.overlapped);
  // After the last close nothing more comes.
  const size_t after_close = reception.calls.size();
  ServeFor(100ms);
  EXPECT_EQ(reception.calls.size(), after_close);
}

// A device that never stops sending, a handler that takes a while over
// every chunk: from the call of Close on no new announcement starts (a
// hand-off the watcher has already begun is still carried out), and the
// close returns while the device is still sending. The queue is never
// empty after a hand-off here, so the watcher does not get back to its
// wait: only its own look at the stop signal can end it.
TEST_F(ReceiveTest, AStreamThatGoesOnNeverHoldsOffAClose) {
  PtyFolder folder({"ttyACM0"});
  std::atomic<bool> writing{true};
  std::atomic<bool> gave_up{false};  // the writer's own end, long after a close
  std::thread writer([&] {
    const std::string burst(256, 's');
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (writing.load() && std::chrono::steady_clock::now() < give_up) {
      if (folder["ttyACM0"].TryWrite(burst) == 0) std::this_thread::sleep_for(100us);
    }
    gave_up = writing.load();
  });

  TComPort port(nullptr);
  int announcements = 0;
  int after_close = 0;
  bool closing = false;
  port.OnRxChar = [&](TObject*, int32_t count) {
    ++announcements;
    if (closing) ++after_close;
    std::string chunk;
    port.ReadStr(chunk, count);
    std::this_thread::sleep_for(10ms);
  };
  port.Open();
  const bool streaming = ServeUntil([&] { return announcements >= 20; }, 10s);
  closing = true;
  port.Close();
  const bool closed_while_sending = !gave_up.load();
  writing = false;
  writer.join();
  ASSERT_TRUE(streaming) << announcements << " chunks";
  EXPECT_LE(after_close, 1) << "chunks handled after Close()";
  EXPECT_TRUE(closed_while_sending) << "the close waited for the stream to end";
  EXPECT_FALSE(port.Connected());
}

// The port scan opens and closes a probe of its own on another thread; its
// hand-offs still land on the main thread, which must be free to serve them
// while the probe's close waits.
TEST_F(ReceiveTest, AComponentOnAnotherThreadClosesWhileTheMainThreadServes) {
  PtyFolder folder({"ttyACM0"});
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::thread prober([&] {
    for (int round = 0; round < 50; ++round) {
      try {
        TComPort probe(nullptr);
        probe.Open();
        folder["ttyACM0"].Write("noise");
        // Let the watcher announce it, so that the close meets a hand-off.
        std::this_thread::sleep_for(2ms);
        probe.Close();
        if (probe.Connected()) ++failures;
      } catch (const std::exception&) {
        ++failures;
      }
    }
    done = true;
    Application->WakeWaiters();
  });
  const bool finished = ServeUntil([&] { return done.load(); }, 30s);
  prober.join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(failures.load(), 0);
}

TEST_F(ReceiveTest, EachChunkArrivesOnceAfterReopening) {
  PtyFolder folder({"ttyACM0"});
  TComPort port(nullptr);
  Reception reception;
  for (const char* chunk : {"first", "second", "third"}) {
    port.Open();
    reception.Bind(port);  // bound again after every opening, as the window does
    folder["ttyACM0"].Write(chunk);
    ASSERT_TRUE(ServeUntil([&] { return reception.calls.size() == 1; })) << chunk;
    ServeFor(100ms);
    ASSERT_EQ(reception.calls.size(), 1u) << chunk;
    EXPECT_EQ(reception.calls[0].bytes, chunk);
    reception.calls.clear();
    port.Close();
  }
}

TEST_F(ReceiveTest, TheCloseDiscardsWhatIsLeftAndAReopeningStartsAfresh) {
  PtyFolder folder({"ttyACM0"});
  FakeLine& line = folder["ttyACM0"];
  TComPort port(nullptr);
  Reception reception;
  reception.read = false;
  reception.Bind(port);
  port.Open();
  line.Write("stale");
  ASSERT_TRUE(ServeUntil([&] { return reception.calls.size() == 1; }));
  port.Close();
  EXPECT_EQ(line.QueuedForPort(), 0);  // the watcher discarded it on its way out

  // Bytes that come while no one holds the port are not the next opening's.
  line.Write("between");
  ASSERT_TRUE(ServeUntil([&] { return line.QueuedForPort() > 0; }));
  reception.read = true;
  port.Open();
  line.Write("fresh");
  ASSERT_TRUE(ServeUntil([&] { return reception.calls.size() == 2; }));
  EXPECT_EQ(reception.calls[1].bytes, "fresh");
  port.Close();
}

TEST_F(ReceiveTest, AFailureInTheHandlerEndsTheWatcherUntilReopened) {
  PtyFolder folder({"ttyACM0"});
  TComPort port(nullptr);
  int calls = 0;
  port.OnRxChar = [&](TObject*, int32_t) {
    ++calls;
    // An ordinary failure: one that means a lost device is told apart
    // (cport_lost_test.cpp).
    throw EComPort("ReadFile function failed", EINVAL);
  };
  port.Open();
  folder["ttyACM0"].Write("a");
  ASSERT_TRUE(ServeUntil([&] { return calls == 1; }));
  folder["ttyACM0"].Write("b");
  ServeFor(200ms);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(port.Connected());
  port.Close();

  Reception reception;
  reception.Bind(port);
  port.Open();
  folder["ttyACM0"].Write("c");
  ASSERT_TRUE(ServeUntil([&] { return reception.calls.size() == 1; }));
  EXPECT_EQ(reception.received, "c");
  port.Close();
}

TEST_F(ReceiveTest, AHangUpLeavesNoBusyWatcherAndTheCloseStillWorks) {
  struct Case {
    const char* name;
    bool bytes_pending;  // unread bytes in the queue when the line goes
  };
  for (const Case c : {Case{"idle", false}, Case{"with bytes pending", true}}) {
    PtyFolder folder({"ttyACM0"});
    TComPort port(nullptr);
    Reception reception;
    reception.read = false;
    reception.Bind(port);
    port.Open();
    if (c.bytes_pending) {
      folder["ttyACM0"].Write("pending");
      ASSERT_TRUE(ServeUntil([&] { return reception.calls.size() == 1; })) << c.name;
    }
    folder["ttyACM0"].HangUp();

    const double cpu_before = ProcessCpuSeconds();
    ServeFor(1s);
    const double cpu = ProcessCpuSeconds() - cpu_before;
    // A spinning watcher (and its hand-offs) would burn a whole second.
    EXPECT_LT(cpu, 0.3) << c.name;

    port.Close();
    EXPECT_FALSE(port.Connected()) << c.name;
  }
}

}  // namespace
}  // namespace serial_test
