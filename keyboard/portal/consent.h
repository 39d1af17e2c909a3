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
  // Forgets what was held, dropped and left out; scans still held are named
  // until the port opens again.
  void PortClosed();
  void Agreed();
  // The moment after agreeing is over: the held events, to go now in order.
  std::vector<KeyEvent> Warmed();
  void Refused();
  // The portal lost the session, a key press maybe with it
  // (`keys_lost`); a new session is asked for.
  void Lost(bool keys_lost);

  // Called before the first text of every scan (its prefix): whole scans
  // are held or dropped, never a part of one.
  void BeginScan();
  // Called at the start of every text.
  void BeginText();
  // What to do with one event of the text; a held one is kept here.
  Route Take(KeyEvent event);
  enum class Why { kNotOnLayout, kLayoutUnknown };
  // A character (0: a control key) that cannot be typed as itself, and why.
  // The first one while the port is open is named in the status line until
  // it closes.
  void LeftOut(char32_t character, Why why = Why::kNotOnLayout);

  // The status line's word: empty when all is well.
  std::string Notice() const;

 private:
  size_t held_bound_;
  Stage stage_ = Stage::kPortClosed;
  std::vector<KeyEvent> held_;
  size_t scan_start_ = 0;       // where this scan's held events begin
  bool dropping_scan_ = false;  // this scan did not fit: all of it goes
  bool dropped_ = false;        // a scan did not fit
  bool restarted_ = false;      // asked again after the portal went away
  bool keys_lost_ = false;      // a key press went with the portal
  bool cleared_ = false;        // the port closed on held scans
  bool left_out_ = false;
  char32_t left_out_character_ = 0;
  Why left_out_why_ = Why::kNotOnLayout;
};

}  // namespace keyboard::portal
