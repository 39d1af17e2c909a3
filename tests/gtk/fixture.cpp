/*
 * Builds the form that the GTK tests work on and drives it on a real X server: the tests run GTK's
 * main loop by hand, fake mouse and keys through XTEST, and read window properties with Xlib. The
 * toolkit is initialised in the fixture's constructor, and the form is created when first asked
 * for; it has to be shown before it can be clicked or given the focus. Faked input is only sent to
 * the server, so a caller must pump events before it looks for the effect.
 */
#include "fixture.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <thread>

namespace gtk_test {
namespace {

// Creates a control with the form as its owner and `parent` as the control it sits in; the two
// differ for everything inside a panel. The returned pointer is for access only, and callers do
// not delete it.
template <class T>
T* Place(DemoForm& form, TControl* parent, TRect bounds, const std::string& text = "") {
  T& control = TComponent::Create<T>(form);
  control.Parent = parent;
  control.Bounds = bounds;
  control.SetText(text);
  return &control;
}

}  // namespace

DemoForm::DemoForm(TComponent* owner) : TForm(owner) {
  Name = "DemoForm";
  Bounds = {488, 174, 641, 118};
  SetText("Режим клавиатуры COM сканера");
  BorderStyle = TFormBorderStyle::bsSingle;
  BorderIcons = {.system_menu = true, .minimize = true, .maximize = false};

  top = Place<TPanel>(*this, this, {2, 2, 637, 38});
  top->BevelOuter = TBevelCut::bvNone;
  port_label = Place<TLabel>(*this, top, {0, 0, 133, 38}, "Выберите порт: ");
  port_label->Alignment = TAlignment::taCenter;
  ports = Place<TComboBox>(*this, top, {133, 0, 177, 33});
  ports->Style = TComboBoxStyle::csDropDownList;
  ports->ItemHeight = 25;
  buttons = Place<TPanel>(*this, top, {371, 0, 266, 38});
  buttons->BevelOuter = TBevelCut::bvNone;
  // Bounds count from the parent's corner: this button starts at 2 + 371 + 68 = 441 in the form,
  // and ends at 68 + 103 = 171 in its panel, where the next one begins.
  open = Place<TButton>(*this, buttons, {68, 0, 103, 38}, "Открыть");
  close = Place<TButton>(*this, buttons, {171, 0, 95, 38}, "Закрыть");

  fields = Place<TPanel>(*this, this, {2, 50, 637, 30});
  fields->BevelOuter = TBevelCut::bvNone;
  prefix_label = Place<TLabel>(*this, fields, {0, 0, 82, 30}, "Префикс: ");
  prefix_label->Alignment = TAlignment::taCenter;
  prefix = Place<TEdit>(*this, fields, {82, 0, 80, 30});
  postfix_label = Place<TLabel>(*this, fields, {162, 0, 88, 30}, "Постфикс: ");
  postfix_label->Alignment = TAlignment::taCenter;
  postfix = Place<TEdit>(*this, fields, {250, 0, 80, 30});
  delay_label = Place<TLabel>(*this, fields, {330, 0, 63, 30}, "Пауза:  ");
  delay_label->Alignment = TAlignment::taCenter;
  delay = Place<TEdit>(*this, fields, {393, 0, 80, 30}, "1000");
  crlf = Place<TCheckBox>(*this, fields, {473, 0, 129, 30}, "убрать CRLF");

  status = Place<TLabel>(*this, this, {2, 90, 52, 26});
  credit = Place<TLabel>(*this, this, {548, 90, 91, 26}, "tervolin");
  credit->FontColor = clBlue;
  credit->Color = clBtnFace;
  credit->Transparent = false;
  credit->Cursor = TCursor::crHandPoint;
  credit->Alignment = TAlignment::taRightJustify;
  credit->Layout = TTextLayout::tlBottom;

  // The list sets the order, not the creation above: ports gets 0, close 1 and open 2, although
  // open was created first and stands to the left.
  int tab = 0;
  for (TControl* control :
       std::initializer_list<TControl*>{ports, close, open, prefix, postfix, delay, crlf}) {
    control->TabOrder = tab++;
  }
}

// The condition is tested before the deadline, so one that already holds succeeds even with a
// limit of zero. The iteration never blocks, and the pause comes only when nothing was dispatched;
// a condition that depends on time alone is thus still noticed. False means the limit passed.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(1ms);
  }
  return true;
}

void PumpFor(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  // The extra second keeps the limit out of play: for 50 ms the condition holds at 50, long before
  // the limit at 1050.
  PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, span + 1s);
}

GtkWidget* WidgetOf(const TControl& control) {
  return lcl::gtk::PeerOf(control).Widget();
}

lcl::gtk::FormPeer& FormPeerOf(TForm& form) {
  // A cast to a reference: a peer of another type throws std::bad_cast instead of giving null.
  return dynamic_cast<lcl::gtk::FormPeer&>(lcl::gtk::PeerOf(form));
}

namespace {
Display* XDisplay() {
  return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}
}  // namespace

XWindowId XWindowOf(GtkWidget* toplevel) {
  // The widget must be realised; before that it has no GDK window to take the id from.
  return GDK_WINDOW_XID(gtk_widget_get_window(toplevel));
}

XWindowId XWindowOf(TForm& form) {
  return XWindowOf(GTK_WIDGET(FormPeerOf(form).Window()));
}

unsigned long XAtom(const char* name) {
  return XInternAtom(XDisplay(), name, False);
}

test_support::WindowGeometry GeometryOf(XWindowId window) {
  return test_support::GeometryOf(XDisplay(), window);
}

test_support::SizeLimits SizeLimitsOf(XWindowId window) {
  return test_support::SizeLimitsOf(XDisplay(), window);
}

// Clicks the middle of the widget, which must be on the screen. By the designed bounds, the open
// button's middle is 51,19 in the button and 492,21 in the form; with the window at 488,174 the
// pointer goes to 980,195 on the screen.
void ClickWithMouse(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int x = 0, y = 0, origin_x = 0, origin_y = 0;
  gtk_widget_translate_coordinates(widget, top, gtk_widget_get_allocated_width(widget) / 2,
                                   gtk_widget_get_allocated_height(widget) / 2, &x, &y);
  gdk_window_get_origin(gtk_widget_get_window(top), &origin_x, &origin_y);
  Display* display = XDisplay();
  XTestFakeMotionEvent(display, -1, origin_x + x, origin_y + y, CurrentTime);
  XSync(display, False);
  PumpFor(50ms);  // let GTK see the pointer arrive before the press
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

// The key goes to whichever window has the keyboard focus, so FocusForm comes first. No modifier
// is pressed along with it: a keysym that needs Shift would arrive as the key's plain one.
void PressKeyWithKeyboard(const char* keysym) {
  Display* display = XDisplay();
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
}

void TapKeyFromAnotherClient(const char* keysym, int times) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const KeyCode code = XKeysymToKeycode(other, XStringToKeysym(keysym));
  for (int i = 0; i < times; ++i) {
    XTestFakeKeyEvent(other, code, True, CurrentTime);
    XTestFakeKeyEvent(other, code, False, CurrentTime);
  }
  // Handled by the server once this returns; what the taps sent to GDK's
  // connection comes before the answer to GDK's own round trip.
  XSync(other, False);
  XCloseDisplay(other);
  XSync(XDisplay(), False);
}

// Looks into Xlib's queue without disturbing it, so it has to run before events are pumped. A
// server without the XKB extension gives 0 as well.
int UnreadKeyboardStateNotices() {
  Display* display = XDisplay();
  int opcode = 0, event_base = 0, error_base = 0;
  int major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &event_base, &error_base, &major, &minor)) return 0;
  struct Count {
    int event_base;
    int notices;
  } count{event_base, 0};
  // The predicate sees every queued event and takes none of them.
  XEvent event;
  XCheckIfEvent(
      display, &event,
      [](Display*, XEvent* queued, XPointer arg) {
        auto* c = reinterpret_cast<Count*>(arg);
        const auto* xkb = reinterpret_cast<const XkbEvent*>(queued);
        // All XKB events share one event number; which kind it is stands in xkb_type.
        if (queued->type == c->event_base && xkb->any.xkb_type == XkbStateNotify) ++c->notices;
        return False;
      },
      reinterpret_cast<XPointer>(&count));
  return count.notices;
}

void CloseFromWindowManager(XWindowId window) {
  test_support::AskToClose(XDisplay(), window);
}

namespace {

// Reads a whole property; the data is freed with the object.
struct Property {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned char* data = nullptr;
  Property(XWindowId window, const char* name, Atom wanted) {
    unsigned long after = 0;
    Display* display = XDisplay();
    // The length counts units of 32 bits, so 1 << 20 asks for up to 4 MiB. A missing property
    // leaves format 0 and count 0, which the readers below turn into an empty result.
    XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False,
                       wanted, &type, &format, &count, &after, &data);
  }
  ~Property() {
    if (data != nullptr) XFree(data);
  }
  // A copy would free the same data a second time.
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;
};

}  // namespace

std::vector<unsigned long> CardinalProperty(XWindowId window, const char* name) {
  Property property(window, name, AnyPropertyType);
  if (property.format != 32) return {};
  // Xlib hands 32-bit items over as longs, sign-extended.
  const auto* items = reinterpret_cast<const unsigned long*>(property.data);
  std::vector<unsigned long> values;
  // Where a long has 64 bits, an item of FFFFFFFF arrives with its upper half filled with ones
  // too; the mask brings back the 32 bits that were stored.
  for (unsigned long i = 0; i < property.count; ++i) values.push_back(items[i] & 0xFFFFFFFFul);
  return values;
}

std::string Utf8Property(XWindowId window, const char* name) {
  Property property(window, name, XInternAtom(XDisplay(), "UTF8_STRING", False));
  if (property.format != 8) return {};
  // Built from the count, not up to a zero byte, so a zero within the property does not cut it
  // short.
  return std::string(reinterpret_cast<const char*>(property.data), property.count);
}

GtkTest::GtkTest() : app_(lcl::CreateWidgetset()) {
  app_.Initialize();
}

// Later calls return the same form. A test that brings a form of its own and never calls this runs
// without a DemoForm.
DemoForm& GtkTest::Form() {
  if (form_ == nullptr) app_.CreateForm(form_);
  return *form_;
}

void GtkTest::ShowForm() {
  FormPeerOf(Form()).Show();
  GtkWidget* window = GTK_WIDGET(FormPeerOf(Form()).Window());
  bool drawn = false;
  // Being mapped does not mean that anything was painted, so the first drawing is awaited as well.
  // The handler returns FALSE to let the drawing go on.
  const gulong handler = g_signal_connect_after(
      window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return FALSE;
      }),
      &drawn);
  const bool shown = PumpUntil([&] { return gtk_widget_get_mapped(window) && drawn; });
  // The handler points at a local variable, so it must go before the function returns, also when
  // the window never appeared; hence it stands ahead of the ASSERT.
  g_signal_handler_disconnect(window, handler);
  ASSERT_TRUE(shown) << "the window never appeared";
  XSync(XDisplay(), False);
  PumpFor(100ms);  // whatever the first frame left to do
}

}  // namespace gtk_test

namespace gtk_test {

void GtkTest::FocusForm() {
  // No window manager runs here to hand out the focus.
  GtkWindow* window = FormPeerOf(Form()).Window();
  // The server refuses the focus to a window that is not viewable, so ShowForm has to come first.
  // GTK learns of the focus by an event, which is why the wait below pumps.
  XSetInputFocus(XDisplay(), XWindowOf(Form()), RevertToParent, CurrentTime);
  XSync(XDisplay(), False);
  ASSERT_TRUE(PumpUntil([&] { return gtk_window_has_toplevel_focus(window); }))
      << "the window never got the keyboard focus";
}

}  // namespace gtk_test
