#include "keyboard/portal/key_sender.h"

#include <algorithm>
#include <utility>

namespace keyboard::portal {
namespace {

// About a thousand characters, as many as the port hands over at a time:
// a close of the port types no more than that after the click.
constexpr size_t kMostWaiting = 2048;
constexpr int kCallTimeoutMs = 5000;

}  // namespace

KeySender::KeySender(GDBusConnection& bus)
    : bus_(G_DBUS_CONNECTION(g_object_ref(&bus))),
      thread_([this](std::stop_token stop) { Run(stop); }) {}

KeySender::~KeySender() {
  {
    // Keys are dropped; the ends of sessions still go.
    const std::lock_guard lock(mutex_);
    std::erase_if(waiting_, [](const Call& call) { return !call.end; });
  }
  Drain();
  thread_.request_stop();
  changed_.notify_all();
}

void KeySender::Key(const std::string& session, uint32_t keysym, bool pressed) {
  Queue({session, keysym, pressed, false});
}

void KeySender::EndSession(const std::string& session) {
  Queue({session, 0, false, true});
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
    {
      std::unique_lock lock(mutex_);
      busy_ = false;
      changed_.notify_all();
      if (!changed_.wait(lock, stop, [&] { return !waiting_.empty(); })) return;
      call = std::move(waiting_.front());
      waiting_.pop_front();
      busy_ = true;
      changed_.notify_all();
    }
    Send(call);
  }
}

void KeySender::Send(const Call& call) {
  GError* raw = nullptr;
  glib::GVariantPtr reply(
      call.end
          ? g_dbus_connection_call_sync(bus_.get(), "org.freedesktop.portal.Desktop",
                                        call.session.c_str(), "org.freedesktop.portal.Session",
                                        "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                        kCallTimeoutMs, nullptr, &raw)
          : g_dbus_connection_call_sync(
                bus_.get(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                "org.freedesktop.portal.RemoteDesktop", "NotifyKeyboardKeysym",
                g_variant_new("(oa{sv}iu)", call.session.c_str(), nullptr,
                              static_cast<gint32>(call.keysym), call.pressed ? 1u : 0u),
                nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &raw));
  const glib::GErrorPtr error(raw);  // a key the portal refused is gone either way
}

}  // namespace keyboard::portal
