// The main window and the port-scan thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lcl/forms.h"
#include "lcl/thread.h"
#include "lcl/timer.h"
#include "serial/cport.h"
#include "umain/status_line.h"

class TForm1 : public TForm {
 public:
  // Builds the window from its description; handlers run only from events.
  explicit TForm1(TComponent* owner);

  TButton* Button1;
  TButton* Button2;
  TComboBox* cbxPorts;
  TCheckBox* CheckBox1;
  TComPort* ComPort = nullptr;  // exists from FormCreate until FormClose
  TEdit* edtDelay;
  TEdit* edtPrefix;
  TEdit* edtPostfix;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;
  TLabel* Label5;
  TLabel* Label6;
  TPanel* Panel1;
  TPanel* Panel2;
  TPanel* Panel3;
  TTimer* Timer1;
  TTimer* TimerPrefix;
  TTimer* TimerPostfix;
  // Runs while the open port's device is away: looks for it once a second.
  TTimer* TimerReconnect;

  // Start-up and shutdown.
  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& CloseAction);
  void Label2Click(TObject* Sender);
  // Port discovery poll.
  void Timer1Timer(TObject* Sender);
  // Opening and closing the port.
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  // Reception and scan framing.
  void DoOnRxChar(TObject* Sender, int32_t Count);
  void TimerPrefixTimer(TObject* Sender);
  void TimerPostfixTimer(TObject* Sender);
  // The open port's device went away, and each look for its return.
  void ComPortDeviceLost(TObject* Sender);
  void TimerReconnectTimer(TObject* Sender);

 private:
  // Gives up waiting for a device that went away, and empties the status
  // line that told of it; does nothing when not waiting.
  void StopWaitingForDevice();
  // The only writer of Label3.
  StatusLine FStatus;
  // The port closed during a scan: the key services hear of it once the
  // scan's postfix is typed.
  bool FSessionEndsAfterScan = false;
};

// Tries COM1 to COM255 once with a probe of its own and collects the names
// that opened into a comma text such as ",COM1,COM3"; then raises its
// Terminated flag. Starts running when created.
class TComThread : public TThread {
 public:
  TComThread();
  ~TComThread() override;
  // The port list text; complete once Terminated() reads true.
  const std::string& Ports() const { return FPorts; }
  // The device files this user may not open, each once, in port order;
  // complete with Ports().
  const std::vector<std::string>& Denied() const { return FDenied; }

 protected:
  void Execute() override;

 private:
  std::unique_ptr<TComPort> FComPort;  // the probe; port-scan thread only
  std::string FPorts;                  // written before the flag, read after
  std::vector<std::string> FDenied;    // as FPorts
};

// The window, set before its FormCreate runs.
extern TForm1* Form1;
// The running port scan, or null once its list has been taken. Main thread.
extern std::unique_ptr<TComThread> ComThread;
