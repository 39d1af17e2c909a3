#include "lcl/win32/message_window.h"

#include "lcl/sysutils.h"
#include "lcl/win32/window_classes.h"

namespace lcl::win32 {

namespace {
constexpr UINT kWakeMessage = WM_APP + 1;
}  // namespace

// One timer: an id of the message window, armed with SetTimer.
class WindowTimer : public TimerPeer {
 public:
  WindowTimer(MessageWindow& owner, std::function<void()> on_tick)
      : owner_(owner), id_(owner.next_timer_id_++) {
    owner_.ticks_.emplace(id_, std::move(on_tick));
  }
  ~WindowTimer() override {
    Stop();
    owner_.ticks_.erase(id_);
  }
  void Start(uint32_t interval_ms) override {
    // SetTimer on an id that runs already starts its countdown afresh.
    if (SetTimer(owner_.window_.Handle(), id_, interval_ms, nullptr) == 0) {
      throw Exception("No timers available");
    }
  }
  // KillTimer does not take back a tick already waiting in the queue; that
  // one still comes, and TTimer ignores it if the timer is disabled by then.
  void Stop() override { KillTimer(owner_.window_.Handle(), id_); }

 private:
  MessageWindow& owner_;
  UINT_PTR id_;
};

MessageWindow::MessageWindow(std::function<void()> on_wake)
    : on_wake_(std::move(on_wake)),
      window_(CreateWindowChecked(0, kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0), this),
      wake_target_(window_.Handle()) {}

MessageWindow::~MessageWindow() {
  wake_target_.store(nullptr);
}

void MessageWindow::Wake() {
  if (HWND target = wake_target_.load()) PostMessageW(target, kWakeMessage, 0, 0);
}

std::unique_ptr<TimerPeer> MessageWindow::CreateTimer(std::function<void()> on_tick) {
  return std::make_unique<WindowTimer>(*this, std::move(on_tick));
}

bool MessageWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM /*lparam*/, LRESULT& result) {
  result = 0;
  if (message == kWakeMessage) {
    on_wake_();
    return true;
  }
  if (message == WM_TIMER) {
    auto it = ticks_.find(static_cast<UINT_PTR>(wparam));
    if (it == ticks_.end()) return true;
    // The tick may stop or destroy its own timer; it runs on a copy.
    const std::function<void()> tick = it->second;
    if (tick) tick();
    return true;
  }
  return false;
}

}  // namespace lcl::win32
