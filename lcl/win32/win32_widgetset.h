// The Win32 widgetset: native controls of user32 and comctl32, timers and
// wake-ups through a hidden message window, message boxes and the shell.
#pragma once

#include "lcl/win32/windows_api.h"

#include <memory>

#include "lcl/widgetset.h"
#include "lcl/win32/gdi_object.h"
#include "lcl/win32/message_window.h"
#include "lcl/win32/window_classes.h"

namespace lcl::win32 {

class Win32Widgetset : public Widgetset {
 public:
  void Initialize() override;
  std::string ExecutablePath() override;
  std::unique_ptr<ControlPeer> CreatePeer(TControl& control) override;
  std::unique_ptr<TimerPeer> CreateTimer(std::function<void()> on_tick) override;
  void Run(TForm& main_form) override;
  void Terminate() override;
  void WakeMainThread() override;
  MessageResult MessageBox(const std::string& text, const std::string& caption, MessageKind kind,
                           MessageButtons buttons) override;
  void OpenUrl(TForm& owner, const std::string& url) override;

 private:
  HWND ParentWindow(const TControl& control) const;

  HICON icon_ = nullptr;  // shared icons: the system frees them
  HICON small_icon_ = nullptr;
  std::unique_ptr<WindowClasses> classes_;
  GdiObject<HFONT> font_;
  std::unique_ptr<MessageWindow> messages_;
  UINT_PTR next_control_id_ = 100;  // above the ids of IDOK, IDCANCEL & co.
};

}  // namespace lcl::win32
