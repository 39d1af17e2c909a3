// Port discovery: a thread probes every port number once at start-up, and a
// 600 ms poll on the main thread fills the port list when it is done.
#include <algorithm>

#include "serial/port_denied.h"
#include "umain/denied_notice.h"
#include "umain/umain.h"

std::unique_ptr<TComThread> ComThread;

TComThread::TComThread() {
  Start();
}

TComThread::~TComThread() {
  WaitFor();
}

void TComThread::Execute() {
  try {
    FComPort = std::make_unique<TComPort>(nullptr);
    FPorts.clear();
    for (int i = 1; i <= 255; ++i) {
      const std::string name = "COM" + std::to_string(i);
      FComPort->SetPort(name);
      try {
        FComPort->Open();
        // Numbers above 16 read back as COM1 and are never listed.
        if (FComPort->Port() == name) FPorts += "," + name;
        FComPort->Close();
      } catch (const EComPortDenied& e) {
        // Not listed either, but the user is told why (numbers above 16
        // refuse COM1's device again: it is named once).
        if (std::ranges::find(FDenied, e.Device()) == FDenied.end()) FDenied.push_back(e.Device());
      } catch (...) {
        // A port that cannot be opened or closed is passed over silently.
      }
    }
  } catch (...) {
    // A failure outside a single port's step (the probe cannot be made, or
    // renaming a probe left open fails) must not leave the window polling
    // for ever: the scan ends with the ports found so far.
  }
  try {
    FComPort.reset();
  } catch (...) {
  }
  // Raised last, with release ordering: the list is complete before anyone
  // who sees the flag reads it.
  Terminate();
}

void TForm1::Timer1Timer(TObject* /*Sender*/) {
  Timer1->SetEnabled(false);
  if (!ComThread) return;
  FStatus.PortScanReading();
  if (!ComThread->Terminated()) {
    Timer1->SetEnabled(true);
    return;
  }
  FStatus.PortScanEnded(DeniedNotice(ComThread->Denied()));
  cbxPorts->SetEnabled(false);
  Button1->SetEnabled(false);
  Button2->SetEnabled(false);
  edtPrefix->SetEnabled(false);
  edtPostfix->SetEnabled(false);
  cbxPorts->Clear();
  cbxPorts->Items.SetCommaText(ComThread->Ports());
  cbxPorts->Items.Delete(0);  // the empty piece before the leading comma
  if (cbxPorts->Items.Count() > 0) {
    cbxPorts->SetItemIndex(0);
    Button1->SetEnabled(true);
    cbxPorts->SetEnabled(true);
    edtPrefix->SetEnabled(true);
    edtPostfix->SetEnabled(true);
  }
  ComThread.reset();
}
