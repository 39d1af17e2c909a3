#include "lcl/gtk/timer.h"

#include <gtk/gtk.h>

#include "lcl/gtk/text.h"

namespace lcl::gtk {
namespace {

// One GLib timeout source while running. GLib counts each interval from the
// end of the previous tick, and runs ticks in nested loops (message boxes)
// too, like the platform timers of the original.
class GlibTimer : public TimerPeer {
 public:
  explicit GlibTimer(std::function<void()> on_tick) : on_tick_(std::move(on_tick)) {}
  ~GlibTimer() override { Stop(); }

  void Start(uint32_t interval_ms) override {
    Stop();
    source_ = g_timeout_add(interval_ms, &GlibTimer::OnTimeout, this);
  }

  void Stop() override {
    if (source_ != 0) g_source_remove(source_);
    source_ = 0;
  }

 private:
  static gboolean OnTimeout(gpointer self) {
    // The tick may stop, restart or destroy this timer: nothing of it is
    // touched after the call, and a source removed meanwhile stays removed
    // whatever is returned here.
    std::function<void()> tick = static_cast<GlibTimer*>(self)->on_tick_;
    Guarded(tick);
    return G_SOURCE_CONTINUE;
  }

  std::function<void()> on_tick_;
  guint source_ = 0;
};

}  // namespace

std::unique_ptr<TimerPeer> CreateGlibTimer(std::function<void()> on_tick) {
  return std::make_unique<GlibTimer>(std::move(on_tick));
}

}  // namespace lcl::gtk
