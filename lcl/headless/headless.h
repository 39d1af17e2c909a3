// The headless widgetset: controls as plain state, timers on a virtual clock,
// message boxes recorded and answered from a script. Tests drive the window
// through it as a user would, and advance time deterministically.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "lcl/controls.h"
#include "lcl/widgetset.h"

namespace lcl::headless {

class Peer : public ControlPeer {
 public:
  explicit Peer(TControl& control);
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  void SetText(const std::string& text) override { text_ = text; }
  std::string Text() const override { return text_; }
  bool Checked() const override { return checked_; }
  void SetChecked(bool checked) override { checked_ = checked; }
  void SetItems(const std::vector<std::string>& items) override;
  int ItemIndex() const override { return item_index_; }
  void SetItemIndex(int index) override { item_index_ = index; }

  bool Enabled() const { return enabled_; }
  const std::vector<std::string>& Items() const { return items_; }
  // Forms: the whole window on the screen, frame included.
  const TRect& ScreenBounds() const { return screen_bounds_; }
  void SetScreenBounds(const TRect& bounds) { screen_bounds_ = bounds; }

  // What a user can do; each is refused (returns false) on a disabled control.
  bool UserClick();
  bool UserType(const std::string& text);  // replaces an edit's text
  bool UserToggle();                       // check box
  bool UserSelect(int index);              // combo box

 private:
  TControl& control_;
  bool enabled_;
  std::string text_;
  bool checked_ = false;
  std::vector<std::string> items_;
  int item_index_ = -1;
  TRect screen_bounds_;
};

// The edges that the platform puts around a form's client area.
struct WindowFrame {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct RecordedBox {
  std::string text;
  std::string caption;
  MessageKind kind;
  MessageButtons buttons;
};

class HeadlessWidgetset : public Widgetset {
 public:
  // ---- Widgetset ----
  void Initialize() override { initialized_ = true; }
  std::string ExecutablePath() override { return executable_path_; }
  std::unique_ptr<ControlPeer> CreatePeer(TControl& control) override;
  std::unique_ptr<TimerPeer> CreateTimer(std::function<void()> on_tick) override;
  void Run(TForm& main_form) override;
  void Terminate() override;
  void WakeMainThread() override {}
  MessageResult MessageBox(const std::string& text, const std::string& caption, MessageKind kind,
                           MessageButtons buttons) override;
  void OpenUrl(TForm& owner, const std::string& url) override;

  // ---- for tests ----
  bool Initialized() const { return initialized_; }
  void SetExecutablePath(std::string path) { executable_path_ = std::move(path); }

  // Virtual time in milliseconds since the widgetset was made.
  uint64_t Now() const { return now_; }
  // Moves virtual time on by `ms`, running every tick that falls due, in
  // order of due time (ties in order of arming).
  void Advance(uint64_t ms);
  // The next moment some armed timer falls due, or 0 when none is armed.
  uint64_t NextDue() const;

  // Serves waiting hand-offs; returns whether any ran.
  bool ProcessMessages();
  // Serves hand-offs until `done()` holds or `timeout` of real time passes.
  bool WaitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // The screen forms open on: its work area, and their frame.
  TRect work_area{0, 0, 1920, 1080};
  WindowFrame frame;

  // Message boxes shown so far, and answers for those still to come (OK
  // when none is left).
  std::vector<RecordedBox> boxes;
  std::deque<MessageResult> answers;
  std::vector<std::string> opened_urls;
  bool terminated = false;

 private:
  friend class VirtualTimer;
  struct Slot {
    bool armed = false;
    uint32_t interval = 0;
    uint64_t due = 0;
    uint64_t armed_order = 0;
    std::function<void()> on_tick;
  };
  std::deque<Slot> slots_;  // stable addresses; one per timer ever created
  uint64_t now_ = 0;
  uint64_t arm_counter_ = 0;
  bool initialized_ = false;
  std::string executable_path_ = "/opt/comwedge/comwedge";
};

// The headless widgetset of the running application.
HeadlessWidgetset& Current();
// The headless peer of a control.
Peer& PeerOf(const TControl& control);

}  // namespace lcl::headless
