// The GTK 3 widgetset.
//
// Threads: everything here runs on the main thread (the one that created
// the application), except WakeMainThread, which any thread may call.
#pragma once

#include <gtk/gtk.h>

#include "lcl/gtk/gobject_ptr.h"
#include "lcl/widgetset.h"

namespace lcl::gtk {

class GtkWidgetset : public Widgetset {
 public:
  // Throws when no display can be opened.
  void Initialize() override;
  std::string ExecutablePath() override;
  std::unique_ptr<ControlPeer> CreatePeer(TControl& control) override;
  std::unique_ptr<TimerPeer> CreateTimer(std::function<void()> on_tick) override;
  // Shows the form and runs gtk_main until Terminate. A Terminate that
  // comes before the loop runs makes it return at once.
  void Run(TForm& main_form) override;
  void Terminate() override;
  void WakeMainThread() override;
  MessageResult MessageBox(const std::string& text, const std::string& caption, MessageKind kind,
                           MessageButtons buttons) override;
  void OpenUrl(TForm& owner, const std::string& url) override;

 private:
  GObjectPtr<GdkPixbuf> icon_;
  bool terminate_requested_ = false;
};

}  // namespace lcl::gtk
