/*
 * Types through a remote-desktop portal session whose replies arrive on the default GLib main
 * context, so the code has to run that context itself while it waits. The constructor connects to
 * the bus and calls Start, which opens the session and waits until it has started. Every later key
 * goes through Key, which first looks for a lost session and calls Start again if needed.
 */
#include "tests/wayland/portal_user.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace wayland_test {
namespace {

using namespace std::chrono_literals;
using keyboard::portal::RemoteDesktopSession;

constexpr uint32_t kTab = 0xff09, kReturn = 0xff0d, kShift = 0xffe1, kCapsLock = 0xffe5;

}  // namespace

PortalUser::PortalUser(const std::string& bus_address) {
  GError* raw = nullptr;
  bus_.reset(g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &raw));
  const glib::GErrorPtr error(raw);
  if (!bus_) throw std::runtime_error("no session bus: " + std::string(error->message));
  // Skips the leading colon of the unique name, and the loop turns dots into underscores: ":1.42"
  // becomes "1_42".
  sender_ = g_dbus_connection_get_unique_name(bus_.get()) + 1;
  for (char& c : sender_) {
    if (c == '.') c = '_';
  }
  if (!RemoteDesktopSession::Offered(*bus_)) throw std::runtime_error("no remote-desktop portal");
  Start();
}

void PortalUser::Start() {
  // The same session object asks again: its new request and session paths
  // differ from those the portal's backend may still hold of the last.
  if (!session_) session_ = std::make_unique<RemoteDesktopSession>(*bus_, nullptr);
  session_->Open();
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Waits up to 20 s; a refusal ends the loop early, since any state but kWaiting does, and then
  // throws below.
  while (session_->state() == RemoteDesktopSession::State::kWaiting &&
         std::chrono::steady_clock::now() < deadline) {
    Serve(20ms);
  }
  if (session_->state() != RemoteDesktopSession::State::kStarted) {
    throw std::runtime_error("the portal did not start the user's session");
  }
  // Key calls Start in turn, but only if the session has been lost again since the check above.
  Key(kShift);  // the first key of a session may be lost
}

PortalUser::~PortalUser() {
  session_.reset();
}

void PortalUser::Serve(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  // The body runs at least once, so Serve(0ms) still handles everything already pending.
  do {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < end);
}

void PortalUser::Key(uint32_t keysym) {
  // A portal killed by a test takes the user's session with it.
  Serve(0ms);
  if (session_->state() != RemoteDesktopSession::State::kStarted) Start();
  session_->Keysym(keysym, true);
  session_->Keysym(keysym, false);
  // Pushes the queued press and release out to the bus before the 60 ms that space this key from
  // the next.
  g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr);
  Serve(60ms);
}

void PortalUser::Tab(int times) {
  for (int i = 0; i < times; ++i) Key(kTab);
}

void PortalUser::Return() {
  Key(kReturn);
}

void PortalUser::CapsLock() {
  Key(kCapsLock);
}

void PortalUser::Type(const std::string& text) {
  for (const char c : text) Key(static_cast<unsigned char>(c));
}

}  // namespace wayland_test
