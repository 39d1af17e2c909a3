#include "keyboard/gnome/ibus_typing.h"

#include <ibus.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace keyboard::gnome {
namespace {

constexpr char kComponent[] = "org.comwedge.Typing";
constexpr char kEngine[] = "comwedge";
constexpr char kEnginePath[] = "/org/freedesktop/IBus/Engine/comwedge/";
// The client name of the daemon's own context (ibus-daemon's ibusimpl.c).
constexpr char kFakeClient[] = "fake";
// What the daemon takes to switch engines, with room to spare.
constexpr auto kSwitchLimit = std::chrono::seconds(2);

}  // namespace

struct IbusTyping::Core {
  // Guards everything below that both threads touch.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool ready = false;      // the thread has tried to connect
  bool connected = false;  // ... and registered the engine
  bool engaged = false;    // ours is the global engine
  bool switching = false;  // a switch of the global engine is on its way
  bool focused = false;
  std::string held;
  std::string users_engine;  // global before Engage
  unsigned long passed = 0;

  // The IBus thread's own.
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  IBusBus* bus = nullptr;
  IBusFactory* factory = nullptr;
  IBusEngine* engine = nullptr;  // the factory's
  unsigned engines_made = 0;
  std::thread thread;

  void Run();
  void Settle(bool is_connected) {
    std::lock_guard lock(mutex);
    ready = true;
    connected = is_connected;
    changed.notify_all();
  }
  // Runs `task` on the IBus thread.
  void Post(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        owned.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }
  // Marks a switch as on its way, then asks the daemon, on the IBus
  // thread, to make `name` global.
  void SwitchTo(std::string name) {
    {
      std::lock_guard lock(mutex);
      switching = true;
    }
    Post([this, name = std::move(name)] {
      auto request = std::make_unique<std::pair<Core*, bool>>(this, name == kEngine);
      ibus_bus_set_global_engine_async(
          bus, name.c_str(), -1, nullptr,
          [](GObject* source, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<std::pair<Core*, bool>> request(
                static_cast<std::pair<Core*, bool>*>(data));
            Core& core = *request->first;
            const bool done =
                ibus_bus_set_global_engine_async_finish(IBUS_BUS(source), result, nullptr);
            std::lock_guard lock(core.mutex);
            if (done) core.engaged = request->second;
            core.switching = false;
            core.changed.notify_all();
          },
          request.release());
    });
  }
  // Waits, on the calling thread, until no switch is on its way.
  bool WaitSwitched() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kSwitchLimit, [this] { return !switching; });
  }

  static IBusEngine* MakeEngine(IBusFactory* factory, gchar* name, gpointer data);
  static gboolean OnKey(IBusEngine* engine, guint keyval, guint keycode, guint state,
                        gpointer data);
  static void OnGlobalEngine(IBusBus* bus, gchar* name, gpointer data);
};

void IbusTyping::Core::Run() {
  g_main_context_push_thread_default(context);
  ibus_init();
  bus = ibus_bus_new();
  bool registered = false;
  if (ibus_bus_is_connected(bus)) {
    ibus_bus_set_watch_ibus_signal(bus, TRUE);
    g_signal_connect(bus, "global-engine-changed", G_CALLBACK(&Core::OnGlobalEngine), this);
    factory = ibus_factory_new(ibus_bus_get_connection(bus));
    g_signal_connect(factory, "create-engine", G_CALLBACK(&Core::MakeEngine), this);
    IBusComponent* component =
        ibus_component_new(kComponent, "Scanner text", "1", "", "", "", "", "");
    ibus_component_add_engine(component, ibus_engine_desc_new(kEngine, "Scanner text", "", "other",
                                                              "", "", "", "default"));
    registered = ibus_bus_register_component(bus, component) != FALSE;
    g_object_unref(component);
  }
  Settle(registered);
  if (registered) g_main_loop_run(loop);
  if (factory != nullptr) g_object_unref(factory);
  g_object_unref(bus);
  g_main_context_pop_thread_default(context);
}

IBusEngine* IbusTyping::Core::MakeEngine(IBusFactory* factory, gchar* name, gpointer data) {
  auto& core = *static_cast<Core*>(data);
  const std::string path = kEnginePath + std::to_string(++core.engines_made);
  // With focus ids the daemon names the client: when no window has the
  // focus it focuses a "fake" context of its own, which is no window with
  // an input method.
  auto* engine = static_cast<IBusEngine*>(g_object_new(
      IBUS_TYPE_ENGINE, "engine-name", name, "object-path", path.c_str(), "connection",
      ibus_service_get_connection(IBUS_SERVICE(factory)), "has-focus-id", TRUE, nullptr));
  g_signal_connect(engine, "process-key-event", G_CALLBACK(&Core::OnKey), data);
  g_signal_connect(engine, "focus-in-id",
                   G_CALLBACK(+[](IBusEngine*, gchar* /*path*/, gchar* client, gpointer data) {
                     auto& core = *static_cast<Core*>(data);
                     std::lock_guard lock(core.mutex);
                     core.focused = g_strcmp0(client, kFakeClient) != 0;
                   }),
                   data);
  // Before the daemon has read that the engine takes focus ids, it calls
  // the plain focus-in: taken as a window with an input method, whose
  // commit, should there be none, is missed and named (KeyWithText), where
  // keys through IBus would lose Shift without a word.
  g_signal_connect(engine, "focus-in", G_CALLBACK(+[](IBusEngine*, gpointer data) {
                     auto& core = *static_cast<Core*>(data);
                     std::lock_guard lock(core.mutex);
                     core.focused = true;
                   }),
                   data);
  g_signal_connect(engine, "focus-out", G_CALLBACK(+[](IBusEngine*, gpointer data) {
                     auto& core = *static_cast<Core*>(data);
                     std::lock_guard lock(core.mutex);
                     core.focused = false;
                   }),
                   data);
  g_signal_connect(engine, "focus-out-id", G_CALLBACK(+[](IBusEngine*, gchar*, gpointer data) {
                     auto& core = *static_cast<Core*>(data);
                     std::lock_guard lock(core.mutex);
                     core.focused = false;
                   }),
                   data);
  g_signal_connect(engine, "destroy", G_CALLBACK(+[](IBusEngine* gone, gpointer data) {
                     auto& core = *static_cast<Core*>(data);
                     std::lock_guard lock(core.mutex);
                     if (core.engine == gone) {
                       core.engine = nullptr;
                       core.focused = false;
                     }
                   }),
                   data);
  std::lock_guard lock(core.mutex);
  core.engine = engine;
  return engine;
}

gboolean IbusTyping::Core::OnKey(IBusEngine* engine, guint /*keyval*/, guint /*keycode*/,
                                 guint state, gpointer data) {
  auto& core = *static_cast<Core*>(data);
  const bool released = (state & IBUS_RELEASE_MASK) != 0;
  std::string text;
  {
    std::lock_guard lock(core.mutex);
    if (released) {
      ++core.passed;
      core.changed.notify_all();
    } else {
      text.swap(core.held);
    }
  }
  // Before the answer: the daemon passes the commit on first.
  if (!text.empty()) ibus_engine_commit_text(engine, ibus_text_new_from_string(text.c_str()));
  // Every key goes on: mutter sends the client the commit's `done` before a
  // key that IBus has seen, so the next commit cannot join this one (a
  // client takes only the last commit before a `done`).
  return FALSE;
}

void IbusTyping::Core::OnGlobalEngine(IBusBus* /*bus*/, gchar* name, gpointer data) {
  auto& core = *static_cast<Core*>(data);
  std::lock_guard lock(core.mutex);
  core.engaged = g_strcmp0(name, kEngine) == 0;
}

std::unique_ptr<IbusTyping> IbusTyping::Connect() {
  auto core = std::make_shared<Core>();
  core->context = g_main_context_new();
  core->loop = g_main_loop_new(core->context, FALSE);
  core->thread = std::thread([raw = core.get()] { raw->Run(); });
  bool connected = false;
  {
    std::unique_lock lock(core->mutex);
    core->changed.wait(lock, [&] { return core->ready; });
    connected = core->connected;
  }
  // Without the daemon the thread has ended by now.
  std::unique_ptr<IbusTyping> typing(new IbusTyping(core));
  if (!connected) return nullptr;
  return typing;
}

IbusTyping::IbusTyping(std::shared_ptr<Core> core) : core_(std::move(core)) {}

IbusTyping::~IbusTyping() {
  Disengage();
  g_main_loop_quit(core_->loop);
  core_->thread.join();
  g_main_loop_unref(core_->loop);
  g_main_context_unref(core_->context);
}

bool IbusTyping::Engage() {
  {
    std::lock_guard lock(core_->mutex);
    if (core_->engaged) return true;
  }
  {
    std::lock_guard lock(core_->mutex);
    core_->switching = true;
  }
  core_->Post([core = core_.get()] {
    IBusEngineDesc* current = ibus_bus_get_global_engine(core->bus);
    if (current != nullptr) {
      const std::string name = ibus_engine_desc_get_name(current);
      g_object_unref(current);
      std::lock_guard lock(core->mutex);
      if (name != kEngine) core->users_engine = name;
    }
    core->SwitchTo(kEngine);
  });
  if (!core_->WaitSwitched()) return false;
  std::lock_guard lock(core_->mutex);
  return core_->engaged;
}

void IbusTyping::Disengage() {
  std::string users;
  {
    std::lock_guard lock(core_->mutex);
    if (!core_->engaged || core_->users_engine.empty()) return;
    users = core_->users_engine;
    core_->held.clear();
  }
  core_->SwitchTo(users);
  core_->WaitSwitched();
}

bool IbusTyping::Focused() const {
  std::lock_guard lock(core_->mutex);
  return core_->engaged && core_->focused && core_->engine != nullptr;
}

void IbusTyping::Hold(const std::string& utf8) {
  std::lock_guard lock(core_->mutex);
  core_->held += utf8;
}

std::string IbusTyping::TakeBack() {
  std::lock_guard lock(core_->mutex);
  return std::exchange(core_->held, {});
}

unsigned long IbusTyping::Passed() const {
  std::lock_guard lock(core_->mutex);
  return core_->passed;
}

bool IbusTyping::WaitPassed(unsigned long count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(core_->mutex);
  return core_->changed.wait_for(lock, limit, [&] { return core_->passed > count; });
}

}  // namespace keyboard::gnome
