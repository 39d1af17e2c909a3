// The application object: owns the widgetset and the forms, runs the message
// loop, carries hand-offs from other threads to the main thread, and catches
// what leaves an event handler (the default exception handling).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lcl/classes.h"
#include "lcl/widgetset.h"

class TForm;

class TApplication : public TComponent {
 public:
  // The calling thread becomes the main thread. Sets the global Application.
  explicit TApplication(std::unique_ptr<lcl::Widgetset> widgetset);
  ~TApplication() override;

  // Prepares the platform and loads the application icon.
  void Initialize();

  // Creates a form owned by the application. `variable` is assigned before
  // the form's OnCreate runs; the first form created is the main form.
  template <class T>
  void CreateForm(T*& variable) {
    T& form = TComponent::Create<T>(*this);
    variable = &form;
    AdoptForm(form);
  }

  // Shows the main form and dispatches events until it closes.
  void Run();
  void Terminate();

  // The program file's name without folder and extension.
  std::string Title() const;

  // Runs an event handler; whatever it throws goes to HandleException.
  void Dispatch(const std::function<void()>& handler);
  // The default exception handling: an error box with the message (a full
  // stop added when missing) and the question whether to go on (OK) or end
  // the program (Cancel: the process ends at once with exit code 0).
  void HandleException(const std::exception& error);
  void HandleException(std::exception_ptr error);

  // A modal box with one OK button, captioned with the title.
  void MessageBox(const std::string& text);
  // An error box with one OK button, for an error the program cannot go on
  // from; its text is the message with a full stop added when missing.
  void ShowFatalError(const std::exception& error);

  // ---- hand-off between threads ----
  // Any thread: runs `method` on the main thread and waits until it has run.
  // An exception it throws is rethrown here. On the main thread it runs at once.
  void Synchronize(const std::function<void()>& method);
  // Main thread: runs every hand-off waiting now. Returns whether any ran.
  bool CheckSynchronize();
  // Any thread: whether a hand-off is waiting for the main thread now.
  bool HandOffWaiting();
  // Main thread: waits until `done()` holds, serving hand-offs meanwhile.
  // Other threads: waits for `done()` alone. `done` is evaluated under the
  // hand-off lock; whoever changes its answer calls WakeWaiters afterwards.
  void WaitServing(const std::function<bool()>& done);
  // The same, giving up after `timeout`; returns whether `done()` held.
  bool WaitServingFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  void WakeWaiters();

  bool IsMainThread() const { return std::this_thread::get_id() == main_thread_; }
  lcl::Widgetset& Widgetset() { return *widgetset_; }
  TForm* MainForm() const { return main_form_; }

 private:
  struct HandOff {
    const std::function<void()>* method;
    std::exception_ptr error;
    bool done = false;
  };
  void AdoptForm(TForm& form);
  bool RunOneHandOff(std::unique_lock<std::mutex>& lock);

  std::unique_ptr<lcl::Widgetset> widgetset_;
  std::thread::id main_thread_;
  TForm* main_form_ = nullptr;

  std::mutex handoff_mutex_;
  std::condition_variable handoff_changed_;
  std::deque<HandOff*> handoffs_;  // guarded by handoff_mutex_
};

// The one application object of the process, or null before it exists.
extern TApplication* Application;
