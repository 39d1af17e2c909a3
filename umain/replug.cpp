// A device pulled out while its port is open, and plugged back. The
// component tells of the loss and lets go of the device; the window says so
// in the status line, keeps its buttons as they are (the user asked for the
// port to be open) and opens the same port again once a look finds the
// device back. The pause, prefix, postfix and line-end removal are the
// window's own and stay as they were; a scan cut short ends with its postfix
// as any other.
#include "umain/umain.h"

void TForm1::ComPortDeviceLost(TObject* /*Sender*/) {
  // Inside the component's hand-off: the opening must wait for the timer,
  // since the watcher that reports this is still to be reaped.
  FStatus.DeviceAway(ComPort->Port());
  TimerReconnect->SetEnabled(true);
}

void TForm1::TimerReconnectTimer(TObject* /*Sender*/) {
  try {
    ComPort->Open();
  } catch (...) {
    // Not back yet (or held by another program): look again next tick.
    return;
  }
  TimerReconnect->SetEnabled(false);
  FStatus.DeviceWaitEnded();
}

void TForm1::StopWaitingForDevice() {
  if (!TimerReconnect->Enabled()) return;
  TimerReconnect->SetEnabled(false);
  FStatus.DeviceWaitEnded();
}
