// Text handed to the input method that GNOME Shell already drives: an IBus
// engine of this program's own, registered with the IBus daemon at run
// time and made the global engine while the program types, the user's
// engine put back after.
//
// Why: with a text-input client focused (GTK 3, GTK 4, Chromium), GNOME
// Shell passes every key through IBus and lets it on only when IBus has
// answered, while mutter sends the client the new Shift state at once: fast
// keys lose Shift or carry it over. A commit of the engine brings text as
// text, whatever the layout and the modifiers.
//
// The order, read in mutter 43 and gnome-shell 43: the engine commits the
// held text while IBus asks it about the next key press (ProcessKeyEvent);
// the daemon passes the commit on before its answer; the shell puts the
// commit and then the key back into mutter's one event queue; mutter sends
// the client the text's `done` before a key that IBus has seen
// (meta_wayland_text_input_handle_event). So the text comes before that key.
//
// The IBus connection runs on a thread of its own with its own main
// context, so that the daemon's calls to the engine (CreateEngine,
// ProcessKeyEvent) are answered while the typing thread waits.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace keyboard::gnome {

class IbusTyping {
 public:
  // The evdev code of a key that only carries a commit where no control key
  // follows the text: F24, which no layout, shortcut or text field uses.
  static constexpr unsigned kCarrierKey = 194;

  // Nothing when no IBus daemon answers for this session.
  static std::unique_ptr<IbusTyping> Connect();
  // Puts the user's engine back, then leaves the bus.
  ~IbusTyping();
  IbusTyping(const IbusTyping&) = delete;
  IbusTyping& operator=(const IbusTyping&) = delete;

  // Makes this program's engine the global one unless it is; false when
  // the daemon did not (then text goes as keys).
  bool Engage();
  // Puts back the engine that was global before Engage.
  void Disengage();
  // Whether a client with an input method has the focus (the engine has
  // it): only then does text go through the engine.
  bool Focused() const;
  // Text to commit when the next key press passes the engine.
  void Hold(const std::string& utf8);
  // Takes back the held text that no key press has carried.
  std::string TakeBack();
  // The number of key releases that have passed the engine so far.
  unsigned long Passed() const;
  // Waits until more than `count` releases have passed; false after the
  // deadline (the key did not go through IBus).
  bool WaitPassed(unsigned long count, std::chrono::milliseconds limit) const;

 private:
  struct Core;
  explicit IbusTyping(std::shared_ptr<Core> core);
  std::shared_ptr<Core> core_;
};

}  // namespace keyboard::gnome
