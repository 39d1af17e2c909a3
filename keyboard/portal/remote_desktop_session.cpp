/*
 * Runs the portal's handshake for a keyboard session and passes keysyms on once it is granted.
 * Open asks for a session, and each good Response makes Next send the following request, until the
 * desktop grants a keyboard or the attempt is refused. Keys and the session's end share one
 * KeySender queue, so the end cannot overtake the keys. Request and session callbacks carry a weak
 * pointer to the shared core and the number of their opening; Open and Close both raise that
 * number, which marks older answers as stale.
 */
#include "keyboard/portal/remote_desktop_session.h"

#include <string>
#include <utility>

#include <gio/gio.h>

#include "keyboard/portal/key_sender.h"
#include "lcl/glib/glib_ptr.h"

namespace keyboard::portal {
namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kRemoteDesktop[] = "org.freedesktop.portal.RemoteDesktop";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
constexpr char kSession[] = "org.freedesktop.portal.Session";
// A bit in a mask: requested in SelectDevices, then tested in the answer to Start and in
// AvailableDeviceTypes.
constexpr uint32_t kKeyboardDevice = 1;

enum class Step { kCreate, kSelect, kStart };

// What the portal calls this connection in its object paths: the unique
// name without its colon, dots as underscores.
std::string SenderPart(GDBusConnection& bus) {
  // The unique name `:1.42` becomes `1_42`.
  std::string name = g_dbus_connection_get_unique_name(&bus);
  if (!name.empty() && name.front() == ':') name.erase(0, 1);
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return name;
}

// A call whose answer nobody waits for.
void CallAndForget(GDBusConnection& bus, const std::string& path, const char* interface,
                   const char* method, GVariant* parameters) {
  g_dbus_connection_call(&bus, kPortal, path.c_str(), interface, method, parameters, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

// Gives an empty string when the key is missing or holds another type, so callers need only one
// test. Both plain strings and object paths are accepted.
std::string StringResult(GVariant* results, const char* key) {
  glib::GVariantPtr value(g_variant_lookup_value(results, key, nullptr));
  if (!value) return {};
  if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING) ||
      g_variant_is_of_type(value.get(), G_VARIANT_TYPE_OBJECT_PATH)) {
    return g_variant_get_string(value.get(), nullptr);
  }
  return {};
}

}  // namespace

// Held by shared_ptr so that a callback can lock it and keep it alive until the callback returns,
// even if the owner goes meanwhile.
struct RemoteDesktopSession::Core : std::enable_shared_from_this<Core> {
  // What a subscription or call carries to its callback: the session may be
  // gone, or have moved on to another opening, by the time it answers.
  struct Ticket {
    std::weak_ptr<Core> core;
    unsigned opening = 0;
    Step step = Step::kCreate;
    guint subscription = 0;
  };

  Core(GDBusConnection& connection, std::function<void(State)> listener)
      : bus(glib::GObjectPtr<GDBusConnection>(G_DBUS_CONNECTION(g_object_ref(&connection)))),
        changed(std::move(listener)),
        sender_part(SenderPart(connection)),
        main_context(g_main_context_ref_thread_default()),
        sender(connection, [this](const std::string& failed) { TellFailed(failed); }) {}

  ~Core() {
    for (guint id : {response_subscription, closed_subscription}) {
      if (id != 0) g_dbus_connection_signal_unsubscribe(bus.get(), id);
    }
    if (watch != 0) g_bus_unwatch_name(watch);
  }

  // A portal that restarts or crashes sends no Closed: its name losing its
  // owner tells. Called once the core is shared.
  void WatchPortal() {
    // weak_from_this is still empty in the constructor, hence this separate call. It is set before
    // any key can be queued, so the sender's thread finds it ready in TellFailed.
    self = weak_from_this();
    // The opening number here is not compared: the watch serves every opening, and Lose decides by
    // the state whether there is anything to lose.
    auto ticket = std::make_unique<Ticket>(Ticket{self, 0, Step::kStart, 0});
    watch = g_bus_watch_name_on_connection_with_closures(
        bus.get(), kPortal, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
        g_cclosure_new(G_CALLBACK(&Core::OnPortalVanished), ticket.release(),
                       [](gpointer data, GClosure*) { FreeTicket(data); }));
  }

  static void OnPortalVanished(GDBusConnection*, const gchar*, gpointer data) {
    const std::shared_ptr<Core> core = static_cast<Ticket*>(data)->core.lock();
    if (core) core->Lose();
  }

  // From the sender's thread: the main thread learns of it on its loop.
  void TellFailed(const std::string& failed) {
    struct Failure {
      std::weak_ptr<Core> core;
      std::string session;
    };
    g_main_context_invoke_full(
        main_context.get(), G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          const auto& failure = *static_cast<Failure*>(data);
          const std::shared_ptr<Core> core = failure.core.lock();
          // The failed call may belong to a session that has since been closed or replaced; only a
          // failure of the current one counts.
          if (core && core->session == failure.session) core->Lose();
          return G_SOURCE_REMOVE;
        },
        std::make_unique<Failure>(Failure{self, failed}).release(),
        [](gpointer data) { std::unique_ptr<Failure>(static_cast<Failure*>(data)); });
  }

  // The portal lost the session, or the question: both are given up.
  void Lose() {
    // The vanished name and a failed key can both report the same loss. After the first report the
    // state or the session has changed, so the second does nothing.
    if (state != State::kWaiting && state != State::kStarted) return;
    // Must come before Close, which queues the session's end and clears `session`: once that end
    // has gone, the sender forgets whether a press was lost. Without a session yet, no key can
    // have been lost.
    lost_keys = !session.empty() && sender.GiveUp(session);
    Close();
    // Stays last, as the listener may call Open from within it; PortalKeys does.
    Set(State::kLost);
  }

  void Open() {
    if (state == State::kWaiting || state == State::kStarted) return;
    ++opening;
    Set(State::kWaiting);
    // Differs for each opening: the first Open gives `comwedge_s1`, and after a Close, which also
    // counts, the next gives `comwedge_s3`.
    const std::string session_token = "comwedge_s" + std::to_string(opening);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(session_token.c_str()));
    Ask(Step::kCreate, "CreateSession", nullptr, &options);
  }

  void Close() {
    // Makes the tickets still out stale, so a reply to the old request cannot refuse or advance a
    // later opening.
    ++opening;
    if (response_subscription != 0) {
      g_dbus_connection_signal_unsubscribe(bus.get(), response_subscription);
      response_subscription = 0;
    }
    // A path is kept here only while a request is unanswered; closing it withdraws the question
    // from the desktop.
    if (!request.empty()) CallAndForget(*bus, request, kRequest, "Close", nullptr);
    request.clear();
    EndSession();
    // Set directly and not through Set: the listener is not told of a close. Lose relies on this
    // to report only kLost.
    state = State::kClosed;
  }

  void Keysym(uint32_t keysym, bool pressed) {
    if (state != State::kStarted) return;
    // Given up by the sender: the main thread is about to hear of it.
    if (!sender.Key(session, keysym, pressed)) Lose();
  }

  // One request: its Response is listened for before the call, on the path
  // the portal will give it.
  void Ask(Step step, const char* method, const char* session_path, GVariantBuilder* options) {
    // The counter runs on across openings, so no two requests share a path. The third request of
    // `:1.42` is awaited on `/org/freedesktop/portal/desktop/request/1_42/comwedge_r3`.
    const std::string token = "comwedge_r" + std::to_string(++tokens);
    request = std::string(kPortalPath) + "/request/" + sender_part + "/" + token;
    g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    auto ticket = std::make_unique<Ticket>(Ticket{weak_from_this(), opening, step, 0});
    Ticket* held = ticket.get();
    response_subscription = g_dbus_connection_signal_subscribe(
        bus.get(), kPortal, kRequest, "Response", request.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &Core::OnResponse, ticket.release(), &Core::FreeTicket);
    // The subscription owns the ticket now, but its id is known only after subscribing. The signal
    // is delivered from the main loop, not from inside the subscribe call, so OnResponse finds the
    // id filled in.
    held->subscription = response_subscription;
    // Building the parameters consumes `options`: every entry must be added before this, and the
    // caller cannot use the builder again.
    GVariant* parameters =
        session_path == nullptr
            ? g_variant_new("(a{sv})", options)
            : (step == Step::kStart ? g_variant_new("(osa{sv})", session_path, "", options)
                                    : g_variant_new("(oa{sv})", session_path, options));
    // A second ticket, because the method's reply and the Response signal arrive separately and
    // each frees its own.
    auto call = std::make_unique<Ticket>(Ticket{weak_from_this(), opening, step, 0});
    g_dbus_connection_call(bus.get(), kPortal, kPortalPath, kRemoteDesktop, method, parameters,
                           G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           &Core::OnCalled, call.release());
  }

  static void FreeTicket(gpointer data) { std::unique_ptr<Ticket>(static_cast<Ticket*>(data)); }

  static void OnCalled(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
    GError* raw = nullptr;
    glib::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    const glib::GErrorPtr error(raw);
    const std::shared_ptr<Core> core = ticket->core.lock();
    if (!core || ticket->opening != core->opening) return;
    // Only an error matters here. A good reply just means the request was taken; its outcome comes
    // to OnResponse.
    if (error) core->Refuse();
  }

  static void OnResponse(GDBusConnection* connection, const gchar*, const gchar*, const gchar*,
                         const gchar*, GVariant* parameters, gpointer data) {
    auto& ticket = *static_cast<Ticket*>(data);
    guint32 response = 2;
    GVariant* raw_results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &raw_results);
    const glib::GVariantPtr results(raw_results);
    const std::shared_ptr<Core> core = ticket.core.lock();
    const unsigned opening = ticket.opening;
    const Step step = ticket.step;
    // Frees the ticket: nothing of it is read below.
    g_dbus_connection_signal_unsubscribe(connection, ticket.subscription);
    if (!core) return;
    // Cleared only if it is still this subscription, since a later Ask may have stored its own id.
    if (core->response_subscription == ticket.subscription) core->response_subscription = 0;
    if (opening != core->opening) {
      // Answered after the port closed: a session it made goes at once.
      if (step == Step::kCreate && response == 0) {
        const std::string late = StringResult(results.get(), "session_handle");
        if (!late.empty()) CallAndForget(*connection, late, kSession, "Close", nullptr);
      }
      return;
    }
    // Before Next, which stores the path of the following request here; clearing afterwards would
    // leave Close unable to withdraw that one.
    core->request.clear();
    if (response != 0) {
      core->Refuse();
      return;
    }
    core->Next(step, results.get());
  }

  void Next(Step step, GVariant* results) {
    GVariantBuilder options;
    switch (step) {
      case Step::kCreate:
        session = StringResult(results, "session_handle");
        if (session.empty()) {
          Refuse();
          return;
        }
        // Listens before the next two requests, so a session ended while the user is still being
        // asked is noticed too.
        ListenForEnd();
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kKeyboardDevice));
        Ask(Step::kSelect, "SelectDevices", session.c_str(), &options);
        return;
      case Step::kSelect:
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        Ask(Step::kStart, "Start", session.c_str(), &options);
        return;
      case Step::kStart: {
        guint32 devices = 0;
        if (!g_variant_lookup(results, "devices", "u", &devices)) devices = 0;
        // A grant of 3 has bit 1 and passes; 2, or no `devices` entry at all, is refused, since no
        // key could be typed.
        if ((devices & kKeyboardDevice) == 0) {
          Refuse();
          return;
        }
        Set(State::kStarted);
        return;
      }
    }
  }

  // The desktop may end a session by itself (the user revoked it).
  void ListenForEnd() {
    if (closed_subscription != 0) {
      g_dbus_connection_signal_unsubscribe(bus.get(), closed_subscription);
    }
    auto ticket = std::make_unique<Ticket>(Ticket{weak_from_this(), opening, Step::kStart, 0});
    closed_subscription = g_dbus_connection_signal_subscribe(
        bus.get(), kPortal, kSession, "Closed", session.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &Core::OnSessionClosed, ticket.release(), &Core::FreeTicket);
  }

  static void OnSessionClosed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar*, GVariant*, gpointer data) {
    auto& ticket = *static_cast<Ticket*>(data);
    const std::shared_ptr<Core> core = ticket.core.lock();
    if (!core || ticket.opening != core->opening) return;
    // The session is already gone, so its path is cleared first and EndSession queues no Close for
    // it.
    core->session.clear();
    core->Refuse();
  }

  void Refuse() {
    EndSession();
    Set(State::kRefused);
  }

  void EndSession() {
    if (closed_subscription != 0) {
      g_dbus_connection_signal_unsubscribe(bus.get(), closed_subscription);
      closed_subscription = 0;
    }
    // Goes through the sender's queue and not CallAndForget, so keys handed over earlier are sent
    // before the session closes. A second call finds the path empty and does nothing.
    if (!session.empty()) sender.EndSession(session);
    session.clear();
  }

  void Set(State next) {
    // Before the listener runs: on kStarted PortalKeys sends its warming key at once, and Keysym
    // would drop it in any other state.
    state = next;
    if (changed) changed(next);
  }

  glib::GObjectPtr<GDBusConnection> bus;
  std::function<void(State)> changed;
  std::string sender_part;
  State state = State::kClosed;
  unsigned opening = 0;  // which opening the answers belong to
  unsigned tokens = 0;
  std::string session;  // its object path, once created
  std::string request;  // the request waiting for its answer
  guint response_subscription = 0;
  guint closed_subscription = 0;
  guint watch = 0;
  // Describes the latest loss; set before kLost is told, so the listener can read it then.
  bool lost_keys = false;
  std::weak_ptr<Core> self;
  struct ContextUnref {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
  };
  std::unique_ptr<GMainContext, ContextUnref> main_context;
  KeySender sender;  // last: its thread goes first
};

RemoteDesktopSession::RemoteDesktopSession(GDBusConnection& bus, std::function<void(State)> changed)
    : core_(std::make_shared<Core>(bus, std::move(changed))) {
  core_->WatchPortal();
}

RemoteDesktopSession::~RemoteDesktopSession() {
  // A callback may hold the core a little longer than this object lives; it must not call into an
  // owner that is being destroyed.
  core_->changed = nullptr;
  core_->Close();
}

void RemoteDesktopSession::Open() {
  core_->Open();
}

void RemoteDesktopSession::Close() {
  core_->Close();
}

RemoteDesktopSession::State RemoteDesktopSession::state() const {
  return core_->state;
}

void RemoteDesktopSession::Keysym(uint32_t keysym, bool pressed) {
  core_->Keysym(keysym, pressed);
}

bool RemoteDesktopSession::LostKeys() const {
  return core_->lost_keys;
}

// Blocks the caller for up to ten seconds; a failure or timeout counts as not offered.
bool RemoteDesktopSession::Offered(GDBusConnection& bus) {
  GError* raw = nullptr;
  // The first call starts the portal's processes, which takes seconds.
  glib::GVariantPtr reply(g_dbus_connection_call_sync(
      &bus, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kRemoteDesktop, "AvailableDeviceTypes"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &raw));
  const glib::GErrorPtr error(raw);
  if (!reply) return false;
  glib::GVariantPtr value;
  {
    // The reply is a tuple around a variant; unpacking yields a new reference to the inner value,
    // which `value` takes over.
    GVariant* inner = nullptr;
    g_variant_get(reply.get(), "(v)", &inner);
    value.reset(inner);
  }
  return g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32) &&
         (g_variant_get_uint32(value.get()) & kKeyboardDevice) != 0;
}

}  // namespace keyboard::portal
