// The main loop: timers, hand-offs from other threads, modal message boxes,
// the URL opener and the program's own name.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fixture.h"
#include "lcl/sysutils.h"

namespace gtk_test {
namespace {

// Tests that run the loop in three ways: PumpUntil and PumpFor iterate it from the test body,
// app_.Run() enters it fully, and a message box blocks the body in a modal loop of its own. In the
// last two the body can't act until the call returns, so whatever acts meanwhile (a worker thread,
// a watchdog, a BoxDriver) is set up beforehand. Results come back through locals captured by
// reference.
class LoopTest : public GtkTest {
 protected:
  // A stopped timer on the form.
  TTimer& MakeTimer(uint32_t interval_ms, std::function<void()> on_tick) {
    // The form owns the timer, so a test must not delete the returned reference; FreeOwned is the
    // way to end it early. The call also creates the form if the test has not used it yet.
    TTimer& timer = TComponent::Create<TTimer>(Form());
    timer.SetEnabled(false);
    timer.SetInterval(interval_ms);
    timer.OnTimer = [tick = std::move(on_tick)](TObject*) { tick(); };
    return timer;
  }
};

TEST_F(LoopTest, TimerTicksRepeatedlyFromAnIntervalAfterEnablingUntilDisabled) {
  int ticks = 0;
  TTimer& timer = MakeTimer(20, [&] { ++ticks; });
  timer.SetEnabled(true);
  EXPECT_EQ(ticks, 0) << "no tick before the loop runs";
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  timer.SetEnabled(false);
  // Compares with the count at the stop, not with 3, because the pump may have run past the third
  // tick. The 200 ms that follow would hold about ten more ticks of 20 ms.
  const int stopped_at = ticks;
  PumpFor(200ms);
  EXPECT_EQ(ticks, stopped_at);
}

TEST_F(LoopTest, StoppedTimerNeverTicks) {
  int ticks = 0;
  TTimer& timer = MakeTimer(10, [&] { ++ticks; });
  // The loop does not run between these two calls, so a tick could only come from a countdown that
  // disabling failed to cancel.
  timer.SetEnabled(true);
  timer.SetEnabled(false);
  PumpFor(200ms);
  EXPECT_EQ(ticks, 0);
}

TEST_F(LoopTest, TimerThatStopsItselfTicksOnce) {
  int ticks = 0;
  // Declared ahead of the timer because the callback needs it. The callback captures the pointer
  // by reference, and the timer starts disabled, so the pointer is set before the first tick can
  // read it.
  TTimer* timer = nullptr;
  timer = &MakeTimer(10, [&] {
    ++ticks;
    timer->SetEnabled(false);
  });
  timer->SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return ticks == 1; }));
  PumpFor(200ms);
  EXPECT_EQ(ticks, 1);
}

TEST_F(LoopTest, TimerRestartedInItsTickKeepsTicking) {
  // A change of interval inside the tick restarts the countdown.
  int ticks = 0;
  TTimer* timer = nullptr;
  timer = &MakeTimer(10, [&] {
    ++ticks;
    // The interval goes 10, 15, 10, 15 over the first three ticks, so reaching a fourth tick takes
    // a restart in both directions.
    timer->SetInterval(timer->Interval() == 10 ? 15 : 10);
  });
  timer->SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 4; }));
}

TEST_F(LoopTest, TimerFreedInItsOwnTickIsGoneCleanly) {
  int ticks = 0;
  TTimer* timer = nullptr;
  timer = &MakeTimer(10, [&] {
    ++ticks;
    // This destroys the timer whose handler is still running. The count is raised first, and
    // nothing captured is used after the call.
    Form().FreeOwned(timer);
  });
  timer->SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return ticks == 1; }));
  PumpFor(100ms);
  EXPECT_EQ(ticks, 1);
}

TEST_F(LoopTest, HandOffFromAnotherThreadRunsInsideTheRunningLoop) {
  Form();
  const std::thread::id main_thread = std::this_thread::get_id();
  std::thread::id ran_on;
  int loop_level = 0;
  std::string rethrown;
  std::atomic<bool> worker_done{false};

  // Each Synchronize holds the worker until the main thread has run the callback, so the three
  // hand-offs happen in order. Terminate comes last because it ends the loop that serves the
  // others.
  std::thread worker([&] {
    app_.Synchronize([&] {
      ran_on = std::this_thread::get_id();
      // The level is 1 inside the single loop that Run enters, and would be 0 if the callback were
      // served outside any GTK loop.
      loop_level = gtk_main_level();
    });
    try {
      app_.Synchronize([] { throw Exception("from the main thread"); });
    } catch (const Exception& e) {
      rethrown = e.what();
    }
    app_.Synchronize([&] { app_.Terminate(); });
    // Set before WakeWaiters, so that a main thread woken in WaitServing finds its condition
    // already true.
    worker_done = true;
    app_.WakeWaiters();
  });
  bool timed_out = false;
  // A lambda without captures converts to the plain function pointer GLib wants, so the flag
  // travels as user data. The source removes itself when it fires, which is why its id is removed
  // below only if it has not timed out.
  const guint watchdog = g_timeout_add_seconds(
      20,
      +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  app_.Run();
  if (!timed_out) g_source_remove(watchdog);
  // Should the wake-up have failed, the worker still gets its answers.
  app_.WaitServing([&] { return worker_done.load(); });
  worker.join();

  EXPECT_FALSE(timed_out) << "the loop was never woken";
  EXPECT_EQ(ran_on, main_thread);
  EXPECT_EQ(loop_level, 1);
  EXPECT_EQ(rethrown, "from the main thread");
}

// What a driver found in the message box it answered.
struct SeenBox {
  // The strings are copies, because the test reads them after the box has been answered and
  // MessageBox has returned.
  std::string title;
  std::string text;
  bool modal = false;
  GtkWindow* parent = nullptr;
  bool has_ok = false;
  bool has_cancel = false;
};

// The first two press a button, which the box must therefore have: kCancelButton only goes with an
// OK/Cancel box. The last two dismiss the box without choosing a button.
enum class Answer { kOkButton, kCancelButton, kWindowManagerClose, kEscape };

// Answers the first message box that appears, from inside its modal loop.
class BoxDriver {
 public:
  // `on_shown` runs once the box is up; the answer waits until `ready`
  // holds, or at most ten seconds.
  explicit BoxDriver(Answer answer, std::function<void()> on_shown = {},
                     std::function<bool()> ready = {})
      : answer_(answer), on_shown_(std::move(on_shown)), ready_(std::move(ready)) {
    // Must be armed before the call that opens the box, since that call blocks until the box is
    // answered. The source keeps a pointer to this object, so the driver can't be copied and
    // removes the source when it dies.
    source_ = g_timeout_add(20, &BoxDriver::Poll, this);
  }
  ~BoxDriver() {
    // Zero once Poll has answered, as GLib has by then been told to drop the source; otherwise no
    // box was answered and the source is still live.
    if (source_ != 0) g_source_remove(source_);
  }
  BoxDriver(const BoxDriver&) = delete;
  BoxDriver& operator=(const BoxDriver&) = delete;

  bool answered() const { return answered_; }
  bool gave_up() const { return gave_up_; }
  const SeenBox& seen() const { return seen_; }

 private:
  // Runs every 20 ms until a box is up and ready_ holds, then answers once and stops.
  static gboolean Poll(gpointer self) {
    auto& driver = *static_cast<BoxDriver*>(self);
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* box = nullptr;
    for (GList* item = windows; item != nullptr; item = item->next) {
      // The toplevels include the form's own window, and a dialog may exist before it is on the
      // screen; only a mapped message box counts.
      if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
        box = GTK_WIDGET(item->data);
      }
    }
    g_list_free(windows);
    if (box == nullptr) return G_SOURCE_CONTINUE;
    if (!driver.shown_) {
      driver.shown_ = true;
      driver.shown_at_ = std::chrono::steady_clock::now();
      if (driver.on_shown_) driver.on_shown_();
    }
    if (driver.ready_ && !driver.ready_()) {
      // The ten seconds run from the first sighting of the box. After that it is answered anyway,
      // so that MessageBox can return and the test fails on gave_up instead of hanging.
      if (std::chrono::steady_clock::now() - driver.shown_at_ < 10s) return G_SOURCE_CONTINUE;
      driver.gave_up_ = true;
    }
    driver.Respond(box);
    driver.source_ = 0;
    return G_SOURCE_REMOVE;
  }

  void Respond(GtkWidget* box) {
    GtkDialog* dialog = GTK_DIALOG(box);
    // Everything is recorded before the answer is given, because the answer ends the modal loop
    // and the box may not outlive it.
    seen_.title = gtk_window_get_title(GTK_WINDOW(box));
    gchar* text = nullptr;
    // g_object_get hands over a newly allocated copy of the string, which has to be freed here.
    g_object_get(box, "text", &text, nullptr);
    seen_.text = text != nullptr ? text : "";
    g_free(text);
    seen_.modal = gtk_window_get_modal(GTK_WINDOW(box));
    seen_.parent = gtk_window_get_transient_for(GTK_WINDOW(box));
    GtkWidget* ok = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_OK);
    GtkWidget* cancel = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_CANCEL);
    seen_.has_ok = ok != nullptr;
    seen_.has_cancel = cancel != nullptr;
    switch (answer_) {
      case Answer::kOkButton:
        gtk_button_clicked(GTK_BUTTON(ok));
        break;
      case Answer::kCancelButton:
        gtk_button_clicked(GTK_BUTTON(cancel));
        break;
      case Answer::kWindowManagerClose:
        CloseFromWindowManager(XWindowOf(box));
        break;
      case Answer::kEscape:
        g_signal_emit_by_name(box, "close");  // what the Escape key binding does
        break;
    }
    answered_ = true;
  }

  Answer answer_;
  std::function<void()> on_shown_;
  std::function<bool()> ready_;
  guint source_ = 0;
  bool shown_ = false;
  std::chrono::steady_clock::time_point shown_at_;
  bool answered_ = false;
  bool gave_up_ = false;
  SeenBox seen_;
};

TEST_F(LoopTest, MessageBoxShowsItsTextAndButtonsAndAnswersAsDismissed) {
  struct Case {
    const char* what;
    lcl::MessageButtons buttons;
    Answer answer;
    lcl::MessageResult expected;
  };
  using lcl::MessageButtons;
  using lcl::MessageResult;
  const Case cases[] = {
      {"OK box, OK", MessageButtons::kOk, Answer::kOkButton, MessageResult::kOk},
      {"OK box, closed", MessageButtons::kOk, Answer::kWindowManagerClose, MessageResult::kOk},
      {"OK box, Escape", MessageButtons::kOk, Answer::kEscape, MessageResult::kOk},
      {"OK/Cancel, OK", MessageButtons::kOkCancel, Answer::kOkButton, MessageResult::kOk},
      {"OK/Cancel, Cancel", MessageButtons::kOkCancel, Answer::kCancelButton,
       MessageResult::kCancel},
      // Closed without a choice: Cancel, as on Windows (in the error box
      // that ends the program).
      {"OK/Cancel, closed", MessageButtons::kOkCancel, Answer::kWindowManagerClose,
       MessageResult::kCancel},
      {"OK/Cancel, Escape", MessageButtons::kOkCancel, Answer::kEscape, MessageResult::kCancel},
  };
  // The form has to be shown first: each case expects its window to be the box's parent.
  ASSERT_NO_FATAL_FAILURE(ShowForm());
  for (const Case& c : cases) {
    BoxDriver driver(c.answer);
    const MessageResult result = app_.Widgetset().MessageBox(
        "Невозможно открыть порт COM3", "comwedge", lcl::MessageKind::kError, c.buttons);
    ASSERT_TRUE(driver.answered()) << c.what;
    EXPECT_EQ(result, c.expected) << c.what;
    EXPECT_EQ(driver.seen().title, "comwedge") << c.what;
    EXPECT_EQ(driver.seen().text, "Невозможно открыть порт COM3") << c.what;
    EXPECT_TRUE(driver.seen().modal) << c.what;
    EXPECT_EQ(driver.seen().parent, FormPeerOf(Form()).Window()) << c.what;
    EXPECT_TRUE(driver.seen().has_ok) << c.what;
    EXPECT_EQ(driver.seen().has_cancel, c.buttons == MessageButtons::kOkCancel) << c.what;
  }
}

TEST_F(LoopTest, TimersAndHandOffsGoOnWhileAMessageBoxIsShown) {
  bool box_up = false;
  int ticks_while_up = 0;
  // Only ticks that arrive while the box is up are counted, so ticks before or after it can't
  // satisfy the driver's condition.
  MakeTimer(10, [&] { ticks_while_up += box_up ? 1 : 0; }).SetEnabled(true);
  std::atomic<bool> handed_off{false};
  std::thread worker;
  BoxDriver driver(
      Answer::kOkButton,
      [&] {
        box_up = true;
        // The worker starts only once the box is up, so its hand-off has to be served from within
        // the modal loop for the box to be answered in time.
        worker = std::thread([&] { app_.Synchronize([&] { handed_off = true; }); });
      },
      [&] { return ticks_while_up >= 3 && handed_off; });
  app_.MessageBox("Невозможно закрыть порт COM1");
  box_up = false;
  // The worker does not exist if no box ever appeared. If the hand-off is still pending, it is
  // served here first, since a bare join would wait for a worker that is itself waiting for this
  // thread.
  if (worker.joinable()) {
    app_.WaitServing([&] { return handed_off.load(); });
    worker.join();
  }
  ASSERT_TRUE(driver.answered());
  EXPECT_FALSE(driver.gave_up());
  EXPECT_EQ(driver.seen().title, app_.Title());
  EXPECT_FALSE(driver.seen().has_cancel);
}

TEST_F(LoopTest, TitleIsTheProgramFileNameWithoutFolderOrExtension) {
  EXPECT_EQ(app_.Title(), "gtk_tests");
  EXPECT_EQ(std::filesystem::path(app_.Widgetset().ExecutablePath()),
            std::filesystem::canonical("/proc/self/exe"));
}

// Replaces xdg-open, through PATH, with a script that writes down its
// arguments.
class FakeOpener {
 public:
  FakeOpener() {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/gtk_tests_opener_XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    log_ = dir_ / "arguments";
    const std::filesystem::path script = dir_ / "xdg-open";
    // The script writes the argument count and then one argument per line. It fills a .part file
    // and renames it, so the log that Called looks for appears only when complete.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "printf '%s\\n' \"$#\" \"$@\" > '" << log_.string() << ".part'\n"
                          << "mv '" << log_.string() << ".part' '" << log_.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    old_path_ = getenv("PATH") != nullptr ? getenv("PATH") : "";
    // The folder goes in front so that this xdg-open is found first; the old entries stay because
    // the script itself needs mv.
    setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  ~FakeOpener() {
    setenv("PATH", old_path_.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  FakeOpener(const FakeOpener&) = delete;
  FakeOpener& operator=(const FakeOpener&) = delete;

  bool Called() const { return std::filesystem::exists(log_); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path log_;
  std::string old_path_;
};

TEST_F(LoopTest, OpenUrlHandsTheAddressToXdgOpenAsOneArgumentWithoutAShell) {
  FakeOpener opener;
  // A shell would split this at the space, the semicolon and the bar, and expand $HOME. The
  // expected log is "1" followed by the unchanged address.
  const std::string url = "https://example.org/a b;echo $HOME|x";
  app_.Widgetset().OpenUrl(Form(), url);
  ASSERT_TRUE(PumpUntil([&] { return opener.Called(); }));
  EXPECT_EQ(opener.Lines(), (std::vector<std::string>{"1", url}));
}

TEST_F(LoopTest, OpenUrlWithoutAnOpenerReportsNothing) {
  // Copied into a string, because the pointer from getenv may not survive the setenv below.
  const std::string old_path = getenv("PATH");
  setenv("PATH", "/nonexistent", 1);
  EXPECT_NO_THROW(app_.Widgetset().OpenUrl(Form(), "https://example.org/"));
  setenv("PATH", old_path.c_str(), 1);
}

}  // namespace
}  // namespace gtk_test
