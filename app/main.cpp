// comwedge: types what a serial barcode scanner sends into the focused
// window.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "keyboard/key_service_owner.h"
#include "lcl/application.h"
#include "serial/backend.h"
#include "umain/umain.h"

int main() {
  // Declared first so that the key services outlive the application object:
  // the widgetset goes before the connection typing used.
  keyboard::KeyServiceOwner keys(keyboard::CreateKeyService);
  serial::BackendOwner ports(serial::CreateBackend());
  TApplication application(lcl::CreateWidgetset());
  try {
    application.Initialize();
  } catch (const std::exception& error) {
    // Without a display (GTK started outside a desktop session) there is
    // nothing to show a message in, so it goes to stderr. The program never
    // ran, and a non-zero exit code tells a calling script so.
    std::fprintf(stderr, "%s: %s\n", application.Title().c_str(), error.what());
    return 1;
  }
  // The key services are otherwise made at the first received chunk, and a
  // failure there (an X server without XTEST) would only end the port's
  // watcher, silently. Made now, the failure is shown at start-up in the
  // usual error box, and the user can still go on or end the program; every
  // later use then tries again.
  try {
    keys.Service();
  } catch (const std::exception& error) {
    application.HandleException(error);
  }
  try {
    application.CreateForm(Form1);
  } catch (const std::exception& error) {
    // The system refused the window or one of its controls. Without them
    // there is nothing to go on with: the program says why, where a user
    // sees it and on stderr, and ends as when it could not start at all.
    std::fprintf(stderr, "%s: %s\n", application.Title().c_str(), error.what());
    application.ShowFatalError(error);
    return 1;
  }
  application.Run();
  // A port scan that is still running is not waited for: the process ends
  // and takes the thread with it, before anything it might touch goes away.
  if (ComThread && !ComThread->Finished()) std::_Exit(0);
  return 0;
}
