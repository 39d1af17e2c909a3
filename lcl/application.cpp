#include "lcl/application.h"

#include <cstdlib>

#include "lcl/forms.h"
#include "lcl/sysutils.h"

TApplication* Application = nullptr;

TApplication::TApplication(std::unique_ptr<lcl::Widgetset> widgetset)
    : TComponent(nullptr),
      widgetset_(std::move(widgetset)),
      main_thread_(std::this_thread::get_id()) {
  Application = this;
}

TApplication::~TApplication() {
  // Forms and their components go first, while the widgetset still exists.
  while (ComponentCount() > 0) FreeOwned(Components(ComponentCount() - 1));
  Application = nullptr;
}

void TApplication::Initialize() {
  widgetset_->Initialize();
}

void TApplication::AdoptForm(TForm& form) {
  if (main_form_ == nullptr) main_form_ = &form;
  form.CreateHandles(*widgetset_);
  form.DoCreate();
}

void TApplication::Run() {
  if (main_form_ != nullptr) widgetset_->Run(*main_form_);
}

void TApplication::Terminate() {
  widgetset_->Terminate();
}

std::string TApplication::Title() const {
  // The file name is what follows the last folder separator or drive colon;
  // the title is that name up to its last full stop.
  const std::string path = widgetset_->ExecutablePath();
  const size_t slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

void TApplication::Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void TApplication::HandleException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(Exception("Unknown error"));
  }
}

void TApplication::HandleException(const std::exception& error) {
  std::string text = error.what();
  if (text.empty() || text.back() != '.') text += '.';
  text +=
      "\n\nPress OK to ignore and risk data corruption.\n"
      "Press Cancel to kill the program.";
  const lcl::MessageResult answer = widgetset_->MessageBox(text, Title(), lcl::MessageKind::kError,
                                                           lcl::MessageButtons::kOkCancel);
  // Cancel ends the program at once: no handler, destructor or other
  // thread gets another say.
  if (answer == lcl::MessageResult::kCancel) std::_Exit(0);
}

void TApplication::MessageBox(const std::string& text) {
  widgetset_->MessageBox(text, Title(), lcl::MessageKind::kInformation, lcl::MessageButtons::kOk);
}

void TApplication::ShowFatalError(const std::exception& error) {
  std::string text = error.what();
  if (text.empty() || text.back() != '.') text += '.';
  widgetset_->MessageBox(text, Title(), lcl::MessageKind::kError, lcl::MessageButtons::kOk);
}

// ---- hand-off ----
//
// One mutex guards the queue of waiting hand-offs. A hand-off lives on the
// stack of the thread that asked for it, which sleeps on handoff_changed_
// until the main thread marks it done. The main thread sleeps on the same
// condition in WaitServing, so that a new hand-off and the end of whatever it
// waits for both wake it.

void TApplication::Synchronize(const std::function<void()>& method) {
  if (IsMainThread()) {
    method();
    return;
  }
  HandOff handoff{&method, nullptr};
  {
    std::unique_lock lock(handoff_mutex_);
    handoffs_.push_back(&handoff);
    handoff_changed_.notify_all();
  }
  widgetset_->WakeMainThread();
  {
    std::unique_lock lock(handoff_mutex_);
    handoff_changed_.wait(lock, [&] { return handoff.done; });
  }
  if (handoff.error) std::rethrow_exception(handoff.error);
}

bool TApplication::RunOneHandOff(std::unique_lock<std::mutex>& lock) {
  if (handoffs_.empty()) return false;
  HandOff* handoff = handoffs_.front();
  handoffs_.pop_front();
  lock.unlock();
  try {
    (*handoff->method)();
  } catch (...) {
    handoff->error = std::current_exception();
  }
  lock.lock();
  handoff->done = true;
  handoff_changed_.notify_all();
  return true;
}

bool TApplication::HandOffWaiting() {
  std::lock_guard lock(handoff_mutex_);
  return !handoffs_.empty();
}

bool TApplication::CheckSynchronize() {
  std::unique_lock lock(handoff_mutex_);
  bool ran = false;
  while (RunOneHandOff(lock)) ran = true;
  return ran;
}

void TApplication::WaitServing(const std::function<bool()>& done) {
  std::unique_lock lock(handoff_mutex_);
  const bool serve = IsMainThread();
  for (;;) {
    if (serve && RunOneHandOff(lock)) continue;
    if (done()) return;
    handoff_changed_.wait(lock);
  }
}

bool TApplication::WaitServingFor(const std::function<bool()>& done,
                                  std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(handoff_mutex_);
  const bool serve = IsMainThread();
  for (;;) {
    if (serve && RunOneHandOff(lock)) continue;
    if (done()) return true;
    if (handoff_changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      while (serve && RunOneHandOff(lock)) {
      }
      return done();
    }
  }
}

void TApplication::WakeWaiters() {
  std::lock_guard lock(handoff_mutex_);
  handoff_changed_.notify_all();
}
