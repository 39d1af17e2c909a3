#include "keyboard/portal/key_sender.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace keyboard::portal {
namespace {

// About a thousand characters, as many as the port hands over at a time.
constexpr size_t kMostWaiting = 2048;
// A portal that answers a key call later than this is taken for gone.
constexpr int kCallTimeoutMs = 5000;
// What the window's close waits for the keys handed over before it: the
// portal types about 900 key events a second, so a full queue goes in
// under three seconds.
constexpr auto kClosingLimit = std::chrono::seconds(10);
// Past that, each end of a session still gets this long.
constexpr int kEndTimeoutMs = 1000;

}  // namespace

KeySender::KeySender(GDBusConnection& bus, std::function<void(const std::string&)> failed)
    : bus_(G_DBUS_CONNECTION(g_object_ref(&bus))),
      failed_(std::move(failed)),
      cancel_(g_cancellable_new()),
      thread_([this](std::stop_token stop) { Run(stop); }) {}

KeySender::~KeySender() {
  {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + kClosingLimit;
    const auto done = [&] { return waiting_.empty() && !busy_; };
    if (!changed_.wait_until(lock, deadline, done)) {
      // Too long: the keys are dropped, the ends still go.
      closing_ = true;
      std::erase_if(waiting_, [](const Call& call) { return !call.end; });
      if (busy_ && !current_.end) g_cancellable_cancel(cancel_.get());
      changed_.wait(lock, done);
    }
  }
  thread_.request_stop();
  changed_.notify_all();
}

bool KeySender::Key(const std::string& session, uint32_t keysym, bool pressed) {
  {
    const std::lock_guard lock(mutex_);
    if (given_up_.contains(session)) {
      if (pressed) lost_press_.insert(session);
      return false;
    }
  }
  Queue({session, keysym, pressed, false});
  return true;
}

void KeySender::EndSession(const std::string& session) {
  Queue({session, 0, false, true});
}

bool KeySender::GiveUp(const std::string& session) {
  const std::lock_guard lock(mutex_);
  given_up_.insert(session);
  DropKeysOf(session);
  if (busy_ && !current_.end && current_.session == session) {
    if (current_.pressed) lost_press_.insert(session);
    g_cancellable_cancel(cancel_.get());
  }
  changed_.notify_all();
  return lost_press_.contains(session);
}

void KeySender::DropKeysOf(const std::string& session) {
  std::erase_if(waiting_, [&](const Call& call) {
    if (call.end || call.session != session) return false;
    if (call.pressed) lost_press_.insert(session);
    return true;
  });
}

void KeySender::Queue(Call call) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_.size() < kMostWaiting; });
  waiting_.push_back(std::move(call));
  changed_.notify_all();
}

void KeySender::Drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_.empty() && !busy_; });
}

void KeySender::Run(std::stop_token stop) {
  for (;;) {
    Call call;
    int timeout_ms = kCallTimeoutMs;
    {
      std::unique_lock lock(mutex_);
      busy_ = false;
      // Cancelled only while its call was on its way, which has returned.
      g_cancellable_reset(cancel_.get());
      changed_.notify_all();
      if (!changed_.wait(lock, stop, [&] { return !waiting_.empty(); })) return;
      call = std::move(waiting_.front());
      waiting_.pop_front();
      busy_ = true;
      current_ = call;
      if (closing_) timeout_ms = kEndTimeoutMs;
      changed_.notify_all();
    }
    if (Send(call, *cancel_, timeout_ms) || call.end) {
      if (call.end) {
        const std::lock_guard lock(mutex_);
        given_up_.erase(call.session);
        lost_press_.erase(call.session);
      }
      continue;
    }
    bool first = false;
    {
      const std::lock_guard lock(mutex_);
      first = given_up_.insert(call.session).second;
      if (call.pressed) lost_press_.insert(call.session);
      DropKeysOf(call.session);
    }
    if (first && failed_) failed_(call.session);
  }
}

bool KeySender::Send(const Call& call, GCancellable& cancel, int timeout_ms) {
  GError* raw = nullptr;
  glib::GVariantPtr reply(
      call.end
          ? g_dbus_connection_call_sync(bus_.get(), "org.freedesktop.portal.Desktop",
                                        call.session.c_str(), "org.freedesktop.portal.Session",
                                        "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                        timeout_ms, &cancel, &raw)
          : g_dbus_connection_call_sync(
                bus_.get(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                "org.freedesktop.portal.RemoteDesktop", "NotifyKeyboardKeysym",
                g_variant_new("(oa{sv}iu)", call.session.c_str(), nullptr,
                              static_cast<gint32>(call.keysym), call.pressed ? 1u : 0u),
                nullptr, G_DBUS_CALL_FLAGS_NONE, timeout_ms, &cancel, &raw));
  const glib::GErrorPtr error(raw);
  return reply != nullptr;
}

}  // namespace keyboard::portal
