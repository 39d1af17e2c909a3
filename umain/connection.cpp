// Opening and closing the port from the two buttons.
#include "keyboard/keyboard.h"
#include "lcl/application.h"
#include "lcl/sysutils.h"
#include "umain/umain.h"

void TForm1::Button1Click(TObject* /*Sender*/) {
  // The pause goes into the postfix timer first, even if the opening then
  // fails; a negative pause is kept as its unsigned bit pattern.
  TimerPostfix->SetInterval(static_cast<uint32_t>(StrToInt(edtDelay->Text())));
  ComPort->SetConnected(false);
  StopWaitingForDevice();
  ComPort->SetPort(cbxPorts->SelectedText());
  try {
    ComPort->Open();
    // Assigning replaces an earlier binding, so a reopened port still hands
    // each chunk to the handler once.
    ComPort->OnRxChar = [this](TObject* sender, int32_t count) { DoOnRxChar(sender, count); };
    ComPort->OnDeviceLost = [this](TObject* sender) { ComPortDeviceLost(sender); };
    Button1->SetEnabled(false);
    Button2->SetEnabled(true);
    // Reopened before the closed scan's postfix: its session goes on.
    if (FSessionEndsAfterScan) {
      FSessionEndsAfterScan = false;
    } else {
      KeyServicePortOpened();
    }
  } catch (...) {
    Application->MessageBox("Невозможно открыть порт " + ComPort->Port());
  }
}

void TForm1::Button2Click(TObject* /*Sender*/) {
  try {
    ComPort->Close();
    StopWaitingForDevice();
    // The scan under way still gets its postfix (TimerPostfixTimer).
    if (TimerPrefix->Enabled()) {
      FSessionEndsAfterScan = true;
    } else {
      KeyServicePortClosed();
    }
    Button1->SetEnabled(true);
    Button2->SetEnabled(false);
  } catch (...) {
    Application->MessageBox("Невозможно закрыть порт " + ComPort->Port());
  }
}
