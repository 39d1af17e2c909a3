// The interface every widgetset backend (headless, gtk, win32) implements.
// Portable code of the widget layer talks to the platform only through it.
// Exactly one backend is linked into each program; it provides
// CreateWidgetset().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TControl;
class TForm;

namespace lcl {

enum class MessageKind { kInformation, kError };
enum class MessageButtons { kOk, kOkCancel };
enum class MessageResult { kOk, kCancel };

// The platform side of one control: a native widget, or plain state in the
// headless backend. Only what the user can change is read back from it.
class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void SetEnabled(bool enabled) = 0;
  // The caption of labels, buttons, check boxes and forms; the text of edits.
  virtual void SetText(const std::string& text) = 0;
  // Edit fields: the current text as UTF-8 bytes. Others: the caption.
  virtual std::string Text() const = 0;
  virtual bool Checked() const { return false; }
  virtual void SetChecked(bool /*checked*/) {}
  // Combo boxes: the whole item list is replaced at once.
  virtual void SetItems(const std::vector<std::string>& /*items*/) {}
  virtual int ItemIndex() const { return -1; }
  virtual void SetItemIndex(int /*index*/) {}
};

// A periodic platform timer. Its callback runs on the main thread, once every
// interval after Start, until Stop. Start on a running timer restarts it.
class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
  virtual void Start(uint32_t interval_ms) = 0;
  virtual void Stop() = 0;
};

class Widgetset {
 public:
  virtual ~Widgetset() = default;

  // Loads the application icon and prepares the platform.
  virtual void Initialize() = 0;
  // The running program file's path, from which the application title comes.
  virtual std::string ExecutablePath() = 0;

  // Creates the native side of a control once the whole form exists: the
  // form's first, then every control after its parent, in creation order.
  virtual std::unique_ptr<ControlPeer> CreatePeer(TControl& control) = 0;
  virtual std::unique_ptr<TimerPeer> CreateTimer(std::function<void()> on_tick) = 0;

  // Shows the main form and dispatches events until Terminate.
  virtual void Run(TForm& main_form) = 0;
  virtual void Terminate() = 0;
  // Called from any thread when a hand-off waits for the main thread: the
  // backend makes its loop call TApplication::CheckSynchronize soon.
  virtual void WakeMainThread() = 0;

  // A modal message box; returns when the user has dismissed it.
  virtual MessageResult MessageBox(const std::string& text, const std::string& caption,
                                   MessageKind kind, MessageButtons buttons) = 0;

  // Opens a web address with the desktop's handler, on behalf of `owner`.
  // Nothing is reported back.
  virtual void OpenUrl(TForm& owner, const std::string& url) = 0;
};

std::unique_ptr<Widgetset> CreateWidgetset();

}  // namespace lcl
