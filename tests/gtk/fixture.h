// What the GTK tests share: a form laid out like the program's window, an
// application with the GTK widgetset, and ways to drive the main loop and the
// X server from outside.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "lcl/application.h"
#include "lcl/forms.h"
#include "lcl/gtk/peers.h"
#include "lcl/timer.h"
#include "tests/support/window_info.h"

namespace gtk_test {

using namespace std::chrono_literals;

// The program's window without its behaviour: the same controls, places,
// texts and Tab order.
class DemoForm : public TForm {
 public:
  explicit DemoForm(TComponent* owner);

  TPanel* top;
  TLabel* port_label;
  TComboBox* ports;
  TPanel* buttons;
  TButton* open;
  TButton* close;
  TPanel* fields;
  TLabel* prefix_label;
  TEdit* prefix;
  TLabel* postfix_label;
  TEdit* postfix;
  TLabel* delay_label;
  TEdit* delay;
  TCheckBox* crlf;
  TLabel* status;
  TLabel* credit;
};

// Runs the default main context until `done` holds; false when `limit`
// passed first. The limit only guards against a hang.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);
// Runs the default main context for a while (to see that nothing happens).
void PumpFor(std::chrono::milliseconds span);

GtkWidget* WidgetOf(const TControl& control);
lcl::gtk::FormPeer& FormPeerOf(TForm& form);

// X window ids (Xlib's headers stay out of the tests: their macros clash
// with gtest's names).
using test_support::XWindowId;
XWindowId XWindowOf(TForm& form);
XWindowId XWindowOf(GtkWidget* toplevel);
unsigned long XAtom(const char* name);

// Place and size hints of a window on the test's display.
test_support::WindowGeometry GeometryOf(XWindowId window);
test_support::SizeLimits SizeLimitsOf(XWindowId window);

// Moves the pointer to the middle of the widget and clicks the left button
// through the XTEST extension, as a user's mouse would.
void ClickWithMouse(GtkWidget* widget);
// Presses and releases a key (an X keysym name such as "Tab") through XTEST.
void PressKeyWithKeyboard(const char* keysym);
// Taps a key (an X keysym name) `times` times through XTEST from a
// connection of its own, as the program's key service types, and returns
// once the server has handled every tap and GDK's connection has received
// all that they caused.
void TapKeyFromAnotherClient(const char* keysym, int times);
// The keyboard-state notices (XKB StateNotify) that GDK's connection has
// received and not yet handed to GDK.
int UnreadKeyboardStateNotices();
// Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
void CloseFromWindowManager(XWindowId window);
// A 32-bit X property as numbers, or a UTF-8 string property.
std::vector<unsigned long> CardinalProperty(XWindowId window, const char* name);
std::string Utf8Property(XWindowId window, const char* name);

class GtkTest : public ::testing::Test {
 protected:
  GtkTest();
  // The demo form, created on first use.
  DemoForm& Form();
  // Shows the form and waits until it is on the screen and drawn.
  void ShowForm();
  // Gives the shown form the keyboard focus, as a click on it would.
  void FocusForm();

  TApplication app_;
  DemoForm* form_ = nullptr;
};

}  // namespace gtk_test
