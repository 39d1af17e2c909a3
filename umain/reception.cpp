// Reception and scan framing. A scan begins with the first chunk that finds
// the prefix timer off: the prefix is typed, then the chunk. The prefix
// timer's first tick starts the postfix countdown (the pause), whose tick
// types the postfix and ends the scan. The scan state is nothing but the two
// timers' Enabled flags; all three handlers run on the main thread, so they
// never overlap. The prefix and postfix are edit-field text (UTF-8); a
// received chunk is port bytes.
#include "keyboard/keyboard.h"
#include "umain/line_end.h"
#include "umain/umain.h"

void TForm1::DoOnRxChar(TObject* /*Sender*/, int32_t Count) {
  std::string chunk;
  ComPort->ReadStr(chunk, Count);
  if (CheckBox1->Checked()) RemoveLineEnd(chunk);
  if (!TimerPrefix->Enabled()) {
    KeyServiceScanBegins();
    SendText(edtPrefix->Text());
    TimerPrefix->SetEnabled(true);
  }
  SendKeys(chunk);
}

void TForm1::TimerPrefixTimer(TObject* /*Sender*/) {
  // Later ticks of the same scan find it enabled already, which leaves the
  // running countdown alone.
  TimerPostfix->SetEnabled(true);
}

void TForm1::TimerPostfixTimer(TObject* /*Sender*/) {
  TimerPrefix->SetEnabled(false);
  TimerPostfix->SetEnabled(false);
  SendText(edtPostfix->Text());
  // A port closed during the scan ends the typing session only now: the
  // postfix is typed where the focus is, as user32 and XTest type it.
  if (FSessionEndsAfterScan) {
    FSessionEndsAfterScan = false;
    KeyServicePortClosed();
  }
}
