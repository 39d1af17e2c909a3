// An X client that records what is typed into it: it maps a small window,
// takes the input focus and, on a thread of its own, appends the character
// of every KeyPress as UTF-8 (the keysym that the event's state selects, as
// XLookupString gives it; "\r" for Return, "\t", "\b", "\x1b") until it is
// destroyed. Keys without a character (Shift, Caps Lock...) add nothing.
//
//   test_support::KeyRecorder recorder(server.DisplayName());
//   SendKeys("abc\x1b");
//   EXPECT_EQ(recorder.WaitForTextEnding("\x1b"), "abc\x1b");
//
// Key events travel asynchronously, so wait for a known ending (or a known
// number of key events) before comparing: the X server keeps the order of
// one client's events, so when the last one has arrived all have.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/unique_fd.h"

// Xlib's display type, declared here so that this header does not bring in
// Xlib's macros (None, Bool, True...), which clash with gtest and others.
struct _XDisplay;

namespace test_support {

class KeyRecorder {
 public:
  // Connects to `display_name` (":N"), shows the window and focuses it.
  // Throws std::runtime_error when the display cannot be reached.
  explicit KeyRecorder(const std::string& display_name);
  ~KeyRecorder();
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;

  // The text received so far.
  std::string Text() const;
  // The KeyPress and KeyRelease events received so far, together.
  std::size_t KeyEvents() const;
  // Waits until the text ends with `ending` or `timeout` has passed; returns
  // the text as it is then.
  std::string WaitForTextEnding(std::string_view ending,
                                std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Waits until at least `count` key events have arrived; false on timeout.
  bool WaitForKeyEvents(std::size_t count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Forgets the text and the event count.
  void Clear();
  // Gives the window the input focus again (another window may have taken it).
  void TakeFocus();

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const;
  };
  using DisplayPtr = std::unique_ptr<_XDisplay, DisplayCloser>;

  void Run();

  DisplayPtr events_display_;   // used by the recording thread only
  DisplayPtr control_display_;  // used by the owner's calls (focus)
  unsigned long window_ = 0;    // an X Window
  UniqueFd stop_read_;
  UniqueFd stop_write_;

  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::string text_;
  std::size_t key_events_ = 0;

  std::thread thread_;  // last: starts after everything else is ready
};

}  // namespace test_support
