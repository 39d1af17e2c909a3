// The portal calls that type, made one at a time on a thread of their own.
// The portal handles each call on a thread of its own and passes it on from
// there: calls sent together may be passed on in another order (a Shift
// release before its press). So a call goes only once the one before has
// been answered, which it is after being passed on, or given up. That takes
// a round trip per key event; the main thread only queues them, and waits
// when the queue is full, as it would while typing itself.
//
// A key call that fails (the portal restarted, crashed or hangs) gives up
// its session: no later key of it goes, since one could overtake a key the
// portal may still pass on. The compositor releases the keys a session
// holds down when the session ends.
#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "lcl/glib/glib_ptr.h"

namespace keyboard::portal {

class KeySender {
 public:
  // `failed` hears, on the sender's thread, of a session given up after a
  // key call failed; it is called once per session.
  KeySender(GDBusConnection& bus, std::function<void(const std::string& session)> failed);
  // Lets every key and end of session given so far go, within a bound: past
  // it the keys still waiting are dropped (the ends still go, and with them
  // the compositor releases any key held down). Then joins the thread.
  ~KeySender();
  KeySender(const KeySender&) = delete;
  KeySender& operator=(const KeySender&) = delete;

  // One key event of the session `session` (its object path). False when
  // the session has been given up: the event is not sent.
  bool Key(const std::string& session, uint32_t keysym, bool pressed);
  // Ends the session once its keys given before have gone.
  void EndSession(const std::string& session);
  // Gives the session up (its portal went away): the call on its way is
  // cancelled and its keys still waiting are dropped. Answers whether a key
  // press of it may have gone untyped, then or since a call failed.
  bool GiveUp(const std::string& session);
  // Waits until everything given so far has been answered (tests).
  void Drain();

 private:
  struct Call {
    std::string session;
    uint32_t keysym = 0;
    bool pressed = false;
    bool end = false;
  };
  void Queue(Call call);
  void Run(std::stop_token stop);
  // False when the portal did not answer the call, or answered an error.
  bool Send(const Call& call, GCancellable& cancel, int timeout_ms);
  // Drops the waiting keys of a session given up; lock held.
  void DropKeysOf(const std::string& session);

  glib::GObjectPtr<GDBusConnection> bus_;
  std::function<void(const std::string&)> failed_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<Call> waiting_;  // guarded by mutex_
  bool busy_ = false;         // a call is on its way; guarded by mutex_
  Call current_;              // that call; guarded by mutex_
  // Cancels the call on its way; cancelled and reset under mutex_.
  glib::GObjectPtr<GCancellable> cancel_;
  std::set<std::string> given_up_;    // guarded by mutex_
  std::set<std::string> lost_press_;  // given up with a press maybe untyped; mutex_
  bool closing_ = false;              // past the destructor's bound; mutex_
  std::jthread thread_;               // last: it goes first
};

}  // namespace keyboard::portal
