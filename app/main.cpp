// comwedge: types what a serial barcode scanner sends into the focused
// window.
#include <cstdlib>

#include "lcl/application.h"
#include "umain/umain.h"

int main() {
  TApplication application(lcl::CreateWidgetset());
  application.Initialize();
  application.CreateForm(Form1);
  application.Run();
  // A port scan that is still running is not waited for: the process ends
  // and takes the thread with it, before anything it might touch goes away.
  if (ComThread && !ComThread->Finished()) std::_Exit(0);
  return 0;
}
