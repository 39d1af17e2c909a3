/*
 * Turns key presses into blocking D-Bus calls on one remote-desktop session of mutter. The
 * constructor connects, creates the session, starts it and spends its first key on Shift; later
 * presses all pass through Key to Call, which checks each reply for an error. Type and the
 * named-key methods end with a pause so that the window can react, while Key and Tap return at
 * once and leave any waiting to the caller.
 */
#include "tests/wayland/mutter_keyboard.h"

#include "tests/wayland/bus_session.h"

#include <chrono>
#include <thread>

namespace wayland_test {
namespace {

using namespace std::chrono_literals;

constexpr char kService[] = "org.gnome.Mutter.RemoteDesktop";
constexpr char kSessionInterface[] = "org.gnome.Mutter.RemoteDesktop.Session";

constexpr uint32_t kShift = 0xffe1;
constexpr uint32_t kAlt = 0xffe9;
constexpr uint32_t kTab = 0xff09;
constexpr uint32_t kReturn = 0xff0d;
constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kSpace = 0x20;

// A person's pace: GTK moves the focus and redraws between two keys.
void Pause() {
  std::this_thread::sleep_for(150ms);
}

std::string CreateSession(GDBusConnection& bus) {
  GErrorCheck error("mutter's remote desktop refused a session");
  GVariantPtr reply(g_dbus_connection_call_sync(
      &bus, kService, "/org/gnome/Mutter/RemoteDesktop", kService, "CreateSession", nullptr,
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, error.Out()));
  error.ThrowIfFailed();
  const gchar* path = nullptr;
  // "&o" lends a pointer into the reply, so the path is copied into the returned string before the
  // reply is released.
  g_variant_get(reply.get(), "(&o)", &path);
  return path;
}

}  // namespace

MutterKeyboard::MutterKeyboard(const std::string& bus_address)
    : bus_(ConnectToBus(bus_address)), session_(CreateSession(*bus_)) {
  Call("Start", nullptr);
  // The first key after the start is lost: a modifier takes that place.
  Tap(kShift);
  std::this_thread::sleep_for(50ms);
}

MutterKeyboard::~MutterKeyboard() {
  g_dbus_connection_call_sync(bus_.get(), kService, session_.c_str(), kSessionInterface, "Stop",
                              nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
}

// A fresh, floating GVariant may be passed straight in, because the D-Bus call takes it over; null
// means no arguments.
void MutterKeyboard::Call(const char* method, GVariant* parameters) {
  GErrorCheck error(std::string("mutter's remote desktop: ") + method);
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus_.get(), kService, session_.c_str(), kSessionInterface, method, parameters, nullptr,
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, error.Out()));
  error.ThrowIfFailed();
}

void MutterKeyboard::Key(uint32_t keysym, bool pressed) {
  Call("NotifyKeyboardKeysym", g_variant_new("(ub)", keysym, pressed));
}

void MutterKeyboard::Tap(uint32_t keysym) {
  Key(keysym, true);
  Key(keysym, false);
}

// Alt must enclose the whole tap: for 'o' the order is Alt down, o down, o up, Alt up.
void MutterKeyboard::AltTap(uint32_t keysym) {
  Key(kAlt, true);
  Tap(keysym);
  Key(kAlt, false);
  Pause();
}

void MutterKeyboard::Tab(int times) {
  for (int i = 0; i < times; ++i) {
    Tap(kTab);
    Pause();
  }
}

void MutterKeyboard::Return() {
  Tap(kReturn);
  Pause();
}

void MutterKeyboard::Space() {
  Tap(kSpace);
  Pause();
}

void MutterKeyboard::Escape() {
  Tap(kEscape);
  Pause();
}

void MutterKeyboard::Type(const std::string& ascii) {
  // Without the cast, a byte above 0x7f would be sign-extended where char is signed: 0xe9 would
  // become 0xffffffe9.
  for (const char c : ascii) Tap(static_cast<unsigned char>(c));  // Latin-1 keysyms
  Pause();
}

}  // namespace wayland_test
