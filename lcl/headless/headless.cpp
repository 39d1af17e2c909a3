/*
 * Stands in for a desktop by keeping each control's state in a Peer and each timer in a slot on a
 * virtual clock. User actions change a peer directly or go to its control, and timers tick only
 * inside Advance. Hand-offs from other threads are served through Application by Run,
 * ProcessMessages and WaitUntil, so an application must exist before those are called.
 */
#include "lcl/headless/headless.h"

#include "lcl/application.h"
#include "lcl/forms.h"
#include "lcl/placement.h"

namespace lcl::headless {

Peer::Peer(TControl& control)
    : control_(control), enabled_(control.Enabled()), text_(control.Text()) {
  if (auto* box = dynamic_cast<TCheckBox*>(&control)) checked_ = box->Checked();
  if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
    items_ = combo->Items.Items();
    item_index_ = combo->ItemIndex();
  }
}

// A new list clears the selection but leaves the text, so a caller sets the index after the items.
void Peer::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  item_index_ = -1;
}

bool Peer::UserClick() {
  if (!enabled_) return false;
  control_.Click();
  return true;
}

// Changes the peer alone; unlike UserClick, it calls nothing on the control. UserToggle and
// UserSelect do the same.
bool Peer::UserType(const std::string& text) {
  if (!enabled_) return false;
  text_ = text;
  return true;
}

bool Peer::UserToggle() {
  if (!enabled_) return false;
  checked_ = !checked_;
  return true;
}

bool Peer::UserSelect(int index) {
  if (!enabled_ || index < 0 || index >= static_cast<int>(items_.size())) return false;
  item_index_ = index;
  text_ = items_[index];
  return true;
}

// A handle on a slot owned by the widgetset, which must outlive it. Destruction disarms the slot
// and frees the callback, but the slot itself stays in the list.
class VirtualTimer : public TimerPeer {
 public:
  VirtualTimer(HeadlessWidgetset& owner, HeadlessWidgetset::Slot& slot)
      : owner_(owner), slot_(slot) {}
  ~VirtualTimer() override {
    slot_.armed = false;
    slot_.on_tick = nullptr;
  }
  void Start(uint32_t interval_ms) override {
    slot_.armed = true;
    slot_.interval = interval_ms;
    slot_.due = owner_.now_ + interval_ms;
    // A restart counts as a fresh arming, so the timer goes behind others due at the same moment.
    slot_.armed_order = ++owner_.arm_counter_;
  }
  void Stop() override { slot_.armed = false; }

 private:
  HeadlessWidgetset& owner_;
  HeadlessWidgetset::Slot& slot_;
};

std::unique_ptr<ControlPeer> HeadlessWidgetset::CreatePeer(TControl& control) {
  auto peer = std::make_unique<Peer>(control);
  if (control.Kind() == ControlKind::kForm) {
    const TRect& client = control.Bounds;
    // Bounds give the client size, so the frame is added: 300 wide with edges of 5 and 5 makes a
    // 310 wide window.
    const TRect designed{client.left, client.top, client.width + frame.left + frame.right,
                         client.height + frame.top + frame.bottom};
    peer->SetScreenBounds(FitInWorkArea(designed, work_area));
  }
  return peer;
}

std::unique_ptr<TimerPeer> HeadlessWidgetset::CreateTimer(std::function<void()> on_tick) {
  Slot& slot = slots_.emplace_back();
  slot.on_tick = std::move(on_tick);
  return std::make_unique<VirtualTimer>(*this, slot);
}

uint64_t HeadlessWidgetset::NextDue() const {
  uint64_t next = 0;
  for (const Slot& slot : slots_) {
    // An interval of 0 never ticks, so a real due time is above 0 and 0 can mean none.
    if (slot.armed && slot.interval > 0 && (next == 0 || slot.due < next)) next = slot.due;
  }
  return next;
}

// With a 100 ms timer started at 0, Advance(250) ticks at 100 and 200, then leaves the clock at
// 250 and the next tick due at 300.
void HeadlessWidgetset::Advance(uint64_t ms) {
  const uint64_t target = now_ + ms;
  for (;;) {
    Slot* next = nullptr;
    for (Slot& slot : slots_) {
      if (!slot.armed || slot.interval == 0 || slot.due > target) continue;
      if (next == nullptr || slot.due < next->due ||
          (slot.due == next->due && slot.armed_order < next->armed_order)) {
        next = &slot;
      }
    }
    if (next == nullptr) break;
    now_ = next->due;
    // Rescheduled before the tick runs, so that a Start or Stop made inside the tick has the last
    // word. The clock already stands at the due time, so such a Start counts from there.
    next->due += next->interval;
    // The tick may stop, restart or destroy this very timer.
    std::function<void()> tick = next->on_tick;
    if (tick) tick();
  }
  now_ = target;
}

void HeadlessWidgetset::Run(TForm& /*main_form*/) {
  Application->WaitServing([this] { return terminated; });
}

void HeadlessWidgetset::Terminate() {
  // Set before the wake, so that a waiter in Run finds its condition true when it looks again.
  terminated = true;
  Application->WakeWaiters();
}

MessageResult HeadlessWidgetset::MessageBox(const std::string& text, const std::string& caption,
                                            MessageKind kind, MessageButtons buttons) {
  boxes.push_back({text, caption, kind, buttons});
  if (answers.empty()) return MessageResult::kOk;
  const MessageResult answer = answers.front();
  answers.pop_front();
  return answer;
}

void HeadlessWidgetset::OpenUrl(TForm& /*owner*/, const std::string& url) {
  opened_urls.push_back(url);
}

bool HeadlessWidgetset::ProcessMessages() {
  return Application->CheckSynchronize();
}

bool HeadlessWidgetset::WaitUntil(const std::function<bool()>& done,
                                  std::chrono::milliseconds timeout) {
  // Conditions that depend on other threads do not wake the waiter, so it
  // looks again every few milliseconds; tests only.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tried before the deadline is checked, so even a zero timeout gets one attempt.
    if (Application->WaitServingFor(done, std::chrono::milliseconds(5))) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
}

HeadlessWidgetset& Current() {
  return dynamic_cast<HeadlessWidgetset&>(Application->Widgetset());
}

Peer& PeerOf(const TControl& control) {
  // The control must already have a peer, as the pointer is followed unchecked; a peer of another
  // widgetset throws std::bad_cast.
  return dynamic_cast<Peer&>(*control.Peer());
}

}  // namespace lcl::headless

// The GTK widgetset defines this same function, so a program links one of the two.
std::unique_ptr<lcl::Widgetset> lcl::CreateWidgetset() {
  return std::make_unique<headless::HeadlessWidgetset>();
}
