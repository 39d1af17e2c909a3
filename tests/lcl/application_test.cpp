// The application object: hand-off between threads, waiting that still
// serves hand-offs, the default exception handling and the title.
#include "lcl/application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lcl/headless/headless.h"
#include "lcl/sysutils.h"
#include "lcl/thread.h"

namespace {

using lcl::headless::Current;

class ApplicationTest : public testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each test gets its own application and widgetset;
  // the box counts below start from zero because of that.
  TApplication app_{lcl::CreateWidgetset()};
};

TEST_F(ApplicationTest, HandOffsRunOnTheMainThreadInOrderAndRethrowInTheCaller) {
  std::vector<int> order;
  // Atomic because the worker sets it while the main thread polls it. The vector needs no lock:
  // the main thread does the pushes and reads it back after the join.
  std::atomic<bool> caught{false};
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) {
      Application->Synchronize([&, i] {
        EXPECT_TRUE(Application->IsMainThread());
        order.push_back(i);
      });
    }
    try {
      // Thrown on the main thread, caught on the worker. This hand-off comes after the 50 others,
      // so the flag also tells the wait below that they are done.
      Application->Synchronize([] { throw Exception("boom"); });
    } catch (const Exception& e) {
      caught = std::string(e.what()) == "boom";
    }
  });
  // The main thread has to serve hand-offs here; going straight to join would leave the worker
  // stuck in Synchronize.
  ASSERT_TRUE(Current().WaitUntil([&] { return caught.load(); }));
  worker.join();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

// A thread that hands work to the main thread right before it ends: waiting
// for it on the main thread must serve that hand-off instead of deadlocking.
class HandingThread : public TThread {
 public:
  // Starting in the body, after served_ is bound, keeps Execute from using an unset reference.
  explicit HandingThread(std::atomic<int>& served) : served_(served) { Start(); }
  // The thread must end before this object's members go, as Execute and its hand-offs use them. In
  // the test this is a second WaitFor on a finished thread.
  ~HandingThread() override { WaitFor(); }

 protected:
  void Execute() override {
    for (int i = 0; i < 20; ++i) Synchronize([this] { ++served_; });
    Terminate();
  }

 private:
  std::atomic<int>& served_;
};

TEST_F(ApplicationTest, WaitForServesHandOffsOfTheThreadItWaitsFor) {
  // Whether the last hand-off meets the wait depends on timing, hence many rounds.
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> served{0};
    HandingThread thread(served);
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
    EXPECT_TRUE(thread.Terminated());
    EXPECT_EQ(served.load(), 20);
  }
}

struct TitleCase {
  const char* path;
  const char* title;
};

TEST_F(ApplicationTest, TitleIsTheProgramFileNameWithoutFolderAndExtension) {
  // Only the last extension goes, so scan.v2.exe gives scan.v2. A dot in a folder name does not
  // count, and a drive colon ends the folder part just as a slash does.
  for (const TitleCase& c :
       {TitleCase{"C:\\Tools\\comwedge.exe", "comwedge"},
        TitleCase{"/usr/local/bin/comwedge", "comwedge"}, TitleCase{"/opt/v1.2/scanner", "scanner"},
        TitleCase{"D:scan.v2.exe", "scan.v2"}, TitleCase{"C:\\renamed\\Сканер.exe", "Сканер"}}) {
    Current().SetExecutablePath(c.path);
    EXPECT_EQ(app_.Title(), c.title) << c.path;
  }
}

TEST_F(ApplicationTest, DefaultExceptionHandlingShowsTheMessageWithAFullStop) {
  Current().SetExecutablePath("/x/wedge.bin");
  app_.Dispatch([] { throw EConvertError("\"abc\" is an invalid integer"); });
  app_.Dispatch([] { throw Exception("Ends in a stop."); });
  app_.Dispatch([] {});  // nothing thrown, nothing shown
  ASSERT_EQ(Current().boxes.size(), 2u);
  const auto& first = Current().boxes[0];
  EXPECT_EQ(first.caption, "wedge");
  EXPECT_EQ(first.kind, lcl::MessageKind::kError);
  EXPECT_EQ(first.buttons, lcl::MessageButtons::kOkCancel);
  // rfind with position 0 tests for a prefix: the message gains its stop, and more text may follow
  // the line break.
  EXPECT_EQ(first.text.rfind("\"abc\" is an invalid integer.\n", 0), 0u) << first.text;
  EXPECT_EQ(Current().boxes[1].text.rfind("Ends in a stop.\n", 0), 0u);
  EXPECT_EQ(Current().boxes[1].text.find(".."), std::string::npos);
}

// An error the program cannot go on from asks nothing: OK is the only button.
TEST_F(ApplicationTest, FatalErrorBoxHasOnlyOkAndAFullStop) {
  Current().SetExecutablePath("/x/wedge.bin");
  app_.ShowFatalError(Exception("CreateWindowEx ComwedgeForm: failed without a reason"));
  app_.ShowFatalError(Exception("Ends in a stop."));
  ASSERT_EQ(Current().boxes.size(), 2u);
  const auto& first = Current().boxes[0];
  EXPECT_EQ(first.caption, "wedge");
  EXPECT_EQ(first.kind, lcl::MessageKind::kError);
  EXPECT_EQ(first.buttons, lcl::MessageButtons::kOk);
  // Compared whole, unlike the default handler's box: nothing follows the message here.
  EXPECT_EQ(first.text, "CreateWindowEx ComwedgeForm: failed without a reason.");
  EXPECT_EQ(Current().boxes[1].text, "Ends in a stop.");
}

TEST_F(ApplicationTest, CancelInTheErrorBoxEndsTheProgramWithExitCodeZero) {
  // The statement runs in a child process, so ending the program there leaves the test runner
  // alive. Code 3 tells a Dispatch that returned from a real exit with 0.
  EXPECT_EXIT(
      {
        Current().answers.push_back(lcl::MessageResult::kCancel);
        app_.Dispatch([] { throw Exception("fatal"); });
        std::exit(3);  // not reached when Cancel ends the program
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
