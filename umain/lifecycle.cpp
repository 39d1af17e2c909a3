// Start-up, shutdown and the credit label.
#include "keyboard/keyboard.h"
#include "lcl/application.h"
#include "umain/umain.h"

TForm1* Form1 = nullptr;

void TForm1::FormCreate(TObject* /*Sender*/) {
  cbxPorts->SetEnabled(false);
  Button1->SetEnabled(false);
  Button2->SetEnabled(false);
  FStatus.PortScanStarted();
  cbxPorts->Clear();
  ComThread = std::make_unique<TComThread>();
  Timer1->SetEnabled(true);
  ComPort = &TComponent::Create<TComPort>(*this);
  SetKeyServiceNoticeListener([this] { FStatus.KeyNoticeChanged(); });
}

void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*CloseAction*/) {
  // A start-up that failed part way may have left no component; the window
  // must still close.
  if (ComPort == nullptr) return;
  SetKeyServiceNoticeListener(nullptr);
  const bool port_open = ComPort->Connected() || TimerReconnect->Enabled();
  // No more looks for a device that went away: the window is going.
  TimerReconnect->SetEnabled(false);
  // A close that fails leaves the component in place, so that closing the
  // window again tries again.
  if (ComPort->Connected()) ComPort->Close();
  // The typing session with the desktop ends with the port.
  if (port_open || FSessionEndsAfterScan) KeyServicePortClosed();
  FSessionEndsAfterScan = false;
  TComPort* released = ComPort;
  ComPort = nullptr;
  FreeOwned(released);
}

void TForm1::Label2Click(TObject* /*Sender*/) {
  Application->Widgetset().OpenUrl(*this, COMWEDGE_CREDIT_URL);
}
