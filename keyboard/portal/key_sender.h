// The portal calls that type, made one at a time on a thread of their own.
// The portal handles each call on a thread of its own and passes it on from
// there: calls sent together may be passed on in another order (a Shift
// release before its press). So a call goes only once the one before has
// been answered, which it is after being passed on. That takes a round trip
// per key event; the main thread only queues them, and waits when the
// queue is full, as it would while typing itself.
#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "lcl/glib/glib_ptr.h"

namespace keyboard::portal {

class KeySender {
 public:
  explicit KeySender(GDBusConnection& bus);
  // Drops the keys that wait, lets the call on its way and the ends of
  // sessions go, and joins the thread.
  ~KeySender();
  KeySender(const KeySender&) = delete;
  KeySender& operator=(const KeySender&) = delete;

  // One key event of the session `session` (its object path).
  void Key(const std::string& session, uint32_t keysym, bool pressed);
  // Ends the session once its keys given before have gone.
  void EndSession(const std::string& session);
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
  void Send(const Call& call);

  glib::GObjectPtr<GDBusConnection> bus_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<Call> waiting_;  // guarded by mutex_
  bool busy_ = false;         // a call is on its way; guarded by mutex_
  std::jthread thread_;       // last: it goes first
};

}  // namespace keyboard::portal
