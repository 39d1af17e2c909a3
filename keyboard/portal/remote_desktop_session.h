// A session of the desktop's remote-desktop portal
// (org.freedesktop.portal.RemoteDesktop) with its keyboard, which types
// keysyms into the focused window. Opening it asks the desktop, which may
// ask the user (GNOME shows a dialog every time): the answers come later,
// on the GLib main loop of the thread that opened it. One thread only.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace keyboard::portal {

class RemoteDesktopSession {
 public:
  enum class State {
    kClosed,   // none asked for
    kWaiting,  // asked for, the desktop has not answered yet
    kStarted,  // keys may go
    kRefused,  // the desktop or the user said no, or ended it
    // The portal went away (restarted, crashed) or failed a key call while
    // the session was asked for or started; the session is given up, and a
    // new one may be asked for.
    kLost,
  };

  // `changed` hears every change that an answer of the desktop makes.
  RemoteDesktopSession(GDBusConnection& bus, std::function<void(State)> changed);
  ~RemoteDesktopSession();
  RemoteDesktopSession(const RemoteDesktopSession&) = delete;
  RemoteDesktopSession& operator=(const RemoteDesktopSession&) = delete;

  // Asks for a session unless one is waiting or started: CreateSession,
  // SelectDevices (the keyboard), Start.
  void Open();
  // Ends the session once the keys given before have gone, or withdraws
  // the question; answers still on their way are ignored (a session they
  // bring is ended at once).
  void Close();
  State state() const;
  // One key event of the session's keyboard; nothing unless started.
  // Events go in the order given (key_sender.h); this waits while many
  // are waiting to go. A failed call loses the session.
  void Keysym(uint32_t keysym, bool pressed);
  // Whether, with the session last lost, a key press given may have gone
  // untyped.
  bool LostKeys() const;

  // Whether the session bus has the portal with a remote-desktop keyboard.
  static bool Offered(GDBusConnection& bus);

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace keyboard::portal
