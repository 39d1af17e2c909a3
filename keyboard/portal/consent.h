// Where the portal key service stands with the desktop's consent to typing,
// and what becomes of a text's key events at each stage. The session is
// asked for when the port opens; the desktop may first ask the user. Until
// it agrees, texts are held, whole, up to a bound, and go in order once it
// has; texts beyond the bound, and everything after a refusal, are dropped
// and the status line says so. Nothing is typed after a refusal: the next
// try is the next opening of the port. The status line's word on all of
// this, and on characters left out, is made here and nowhere else.
// No desktop needed: the service reports the session's answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace keyboard::portal {

class Consent {
 public:
  enum class Stage {
    kPortClosed,  // no session, nothing typed
    kAsking,      // the session is asked for; the desktop has not agreed yet
    kWarming,     // agreed; the first keys wait a moment for the desktop
    kReady,       // keys go
    kRefused,     // the desktop or the user said no, or ended the session
  };
  struct KeyEvent {
    uint32_t keysym;
    bool pressed;
    bool operator==(const KeyEvent&) const = default;
  };
  enum class Route { kSend, kHold, kDrop };

  // About eight thousand characters: seconds of a scanner at full speed.
  static constexpr size_t kHeldEvents = 16384;

  explicit Consent(size_t held_bound = kHeldEvents) : held_bound_(held_bound) {}

  Stage stage() const { return stage_; }

  void PortOpened();
  // Forgets what was held, dropped and left out.
  void PortClosed();
  void Agreed();
  // The moment after agreeing is over: the held events, to go now in order.
  std::vector<KeyEvent> Warmed();
  void Refused();

  // Called at the start of every text: whole texts are held or dropped,
  // never a part of one.
  void BeginText();
  // What to do with one event of the text; a held one is kept here.
  Route Take(KeyEvent event);
  // A character (0: a control key) that cannot be typed as itself. The first
  // one while the port is open is named in the status line until it closes.
  void LeftOut(char32_t character);

  // The status line's word: empty when all is well.
  std::string Notice() const;

 private:
  size_t held_bound_;
  Stage stage_ = Stage::kPortClosed;
  std::vector<KeyEvent> held_;
  bool holding_text_ = true;  // this text's events are held
  bool dropped_ = false;      // a text did not fit
  bool left_out_ = false;
  char32_t left_out_character_ = 0;
};

}  // namespace keyboard::portal
