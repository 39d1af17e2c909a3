// The key services' notice in the status line. Some services learn of
// their state later, from the desktop (its consent to typing, given or
// refused): they say when their notice changes, and the status line follows
// it unless it says something else that the user still needs to read.
#include "keyboard/keyboard.h"
#include "umain/umain.h"

void TForm1::KeyServiceNoticeChanged() {
  // The port scan writes the line itself once it ends, and a device that is
  // away keeps its word until it is back or no longer waited for.
  if (ComThread || TimerReconnect->Enabled()) return;
  // Refused devices stay named until the key services have something to say.
  const std::string notice = KeyServiceNotice();
  if (FShownKeyNotice.empty() && !Label3->Text().empty() && notice.empty()) return;
  ShowStatus(notice, true);
}

void TForm1::ShowKeyServiceNotice() {
  ShowStatus(KeyServiceNotice(), true);
}

void TForm1::ShowStatus(const std::string& text, bool from_key_services) {
  Label3->SetText(text);
  FShownKeyNotice = from_key_services ? text : std::string();
}
