// The form's window as the X server and the window manager see it, closing
// it, Tab navigation, and a picture of it for people to look at.
#include <cstdlib>
#include <filesystem>

#include "fixture.h"
#include "lcl/gtk/icon.h"

namespace gtk_test {
namespace {

class WindowTest : public GtkTest {};

TEST_F(WindowTest, ShowsCaptionAtDesignedPlaceWithFixedClientSize) {
  ASSERT_NO_FATAL_FAILURE(ShowForm());
  const XWindowId window = XWindowOf(Form());

  EXPECT_EQ(Utf8Property(window, "_NET_WM_NAME"), "Режим клавиатуры COM сканера");

  const test_support::WindowGeometry geometry = GeometryOf(window);
  EXPECT_EQ(geometry.x, 488);
  EXPECT_EQ(geometry.y, 174);
  EXPECT_EQ(geometry.width, 641);
  EXPECT_EQ(geometry.height, 118);

  // Equal minimum and maximum sizes: no resizing and no maximising.
  const test_support::SizeLimits limits = SizeLimitsOf(window);
  EXPECT_EQ(limits.min_width, 641);
  EXPECT_EQ(limits.min_height, 118);
  EXPECT_EQ(limits.max_width, 641);
  EXPECT_EQ(limits.max_height, 118);

  // An ordinary application window, which keeps its minimise button.
  const std::vector<unsigned long> type = CardinalProperty(window, "_NET_WM_WINDOW_TYPE");
  ASSERT_EQ(type.size(), 1u);
  EXPECT_EQ(type[0], XAtom("_NET_WM_WINDOW_TYPE_NORMAL"));
}

TEST_F(WindowTest, CarriesTheProgramIconPixelForPixel) {
  ASSERT_NO_FATAL_FAILURE(ShowForm());
  // _NET_WM_ICON: width, height, then one ARGB number per pixel.
  const std::vector<unsigned long> icon = CardinalProperty(XWindowOf(Form()), "_NET_WM_ICON");
  constexpr int kSize = lcl::gtk::kIconSize;
  ASSERT_GE(icon.size(), 2u + kSize * kSize);
  ASSERT_EQ(icon[0], 32u);
  ASSERT_EQ(icon[1], 32u);
  const unsigned char* rgba = lcl::gtk::ApplicationIconPixels();
  int mismatches = 0;
  for (int i = 0; i < kSize * kSize; ++i) {
    const unsigned long alpha = rgba[4 * i + 3];
    // Fully transparent pixels may carry any colour.
    const unsigned long expected =
        alpha == 0 ? 0 : alpha << 24 | rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
    const unsigned long actual = alpha == 0 ? icon[2 + i] & 0xFF000000u : icon[2 + i];
    if (actual != expected) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(WindowTest, ControlsSitAtTheirBoundsInsideTheirParents) {
  ASSERT_NO_FATAL_FAILURE(ShowForm());
  DemoForm& form = Form();
  GtkWidget* client = GTK_WIDGET(FormPeerOf(form).ChildContainer());
  struct Case {
    const char* what;
    TControl* control;
    int x, y;  // in the client area: own left/top plus the parents'
  };
  const Case cases[] = {
      {"top panel", form.top, 2, 2},       {"port label", form.port_label, 2, 2},
      {"ports", form.ports, 135, 2},       {"button panel", form.buttons, 373, 2},
      {"open", form.open, 441, 2},         {"close", form.close, 544, 2},
      {"field panel", form.fields, 2, 50}, {"prefix", form.prefix, 84, 50},
      {"postfix", form.postfix, 252, 50},  {"delay", form.delay, 395, 50},
      {"check box", form.crlf, 475, 50},   {"status", form.status, 2, 90},
      {"credit", form.credit, 548, 90},
  };
  for (const Case& c : cases) {
    GtkWidget* widget = WidgetOf(*c.control);
    int x = -1, y = -1;
    ASSERT_TRUE(gtk_widget_translate_coordinates(widget, client, 0, 0, &x, &y)) << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    // The designed width, except that a label grows to its text; the height
    // may follow the theme's font and padding, but never shrinks.
    if (c.control->Kind() == ControlKind::kLabel) {
      EXPECT_GE(gtk_widget_get_allocated_width(widget), c.control->Bounds.width) << c.what;
    } else {
      EXPECT_EQ(gtk_widget_get_allocated_width(widget), c.control->Bounds.width) << c.what;
    }
    EXPECT_GE(gtk_widget_get_allocated_height(widget), c.control->Bounds.height) << c.what;
  }
}

TEST_F(WindowTest, TabFollowsTabOrderAcrossPanelsAndSkipsDisabledControls) {
  DemoForm& form = Form();
  struct Case {
    const char* what;
    std::vector<TControl*> disabled;
    std::vector<TControl*> order;
  };
  const Case cases[] = {
      {"all enabled",
       {},
       {form.ports, form.close, form.open, form.prefix, form.postfix, form.delay, form.crlf}},
      {"while the port scan runs",
       {form.ports, form.open, form.close},
       {form.prefix, form.postfix, form.delay, form.crlf}},
      {"no port found",
       {form.ports, form.open, form.close, form.prefix, form.postfix},
       {form.delay, form.crlf}},
  };
  ASSERT_NO_FATAL_FAILURE(ShowForm());
  ASSERT_NO_FATAL_FAILURE(FocusForm());
  GtkWindow* window = FormPeerOf(form).Window();
  for (const Case& c : cases) {
    for (TControl* control : c.disabled) control->SetEnabled(false);
    gtk_window_set_focus(window, nullptr);
    // Past the last control Tab starts over at the first.
    std::vector<TControl*> expected = c.order;
    expected.push_back(c.order.front());
    for (size_t i = 0; i < expected.size(); ++i) {
      GtkWidget* before = gtk_window_get_focus(window);
      PressKeyWithKeyboard("Tab");
      PumpUntil([&] { return gtk_window_get_focus(window) != before; }, 2s);
      GtkWidget* focus = gtk_window_get_focus(window);
      GtkWidget* wanted = WidgetOf(*expected[i]);
      // A combo box passes the focus on to the button inside it.
      EXPECT_TRUE(focus != nullptr && (focus == wanted || gtk_widget_is_ancestor(focus, wanted)))
          << c.what << ", Tab " << i + 1;
    }
    for (TControl* control : c.disabled) control->SetEnabled(true);
  }
}

TEST_F(WindowTest, WindowManagerCloseAsksTheFormAndEndsTheLoopOnlyWhenAccepted) {
  DemoForm& form = Form();
  int asked = 0;
  form.OnClose = [&](TObject*, TCloseAction& action) {
    // The first close is refused, the second left as it came.
    if (++asked == 1) action = TCloseAction::caNone;
  };
  GtkWidget* window = GTK_WIDGET(FormPeerOf(form).Window());
  bool mapped_after_refusal = false;
  // The script runs inside the application's own loop.
  struct Script {
    DemoForm* form;
    GtkWidget* window;
    int* asked;
    bool* mapped_after_refusal;
    int step = 0;
  } script{&form, window, &asked, &mapped_after_refusal};
  const guint driver = g_timeout_add(
      20,
      +[](gpointer data) -> gboolean {
        auto& s = *static_cast<Script*>(data);
        if (!gtk_widget_get_mapped(s.window)) return G_SOURCE_CONTINUE;
        if (s.step == 0) {
          CloseFromWindowManager(XWindowOf(*s.form));
          s.step = 1;
        } else if (s.step == 1 && *s.asked == 1) {
          *s.mapped_after_refusal = gtk_widget_get_mapped(s.window);
          CloseFromWindowManager(XWindowOf(*s.form));
          s.step = 2;
        }
        return G_SOURCE_CONTINUE;
      },
      &script);
  bool timed_out = false;
  const guint watchdog = g_timeout_add_seconds(
      20,
      +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  app_.Run();
  g_source_remove(driver);
  if (!timed_out) g_source_remove(watchdog);

  ASSERT_FALSE(timed_out) << "the loop did not end";
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(mapped_after_refusal);
  EXPECT_FALSE(gtk_widget_get_visible(window));
}

// Leaves gtk-window.png next to the test program: the whole screen with the
// window in its start-up look after a port scan found two ports.
TEST_F(WindowTest, Screenshot) {
  DemoForm& form = Form();
  form.ports->Items.SetCommaText("COM1,COM3");
  form.ports->SetItemIndex(0);
  form.close->SetEnabled(false);
  ASSERT_NO_FATAL_FAILURE(ShowForm());
  const std::filesystem::path png = std::filesystem::path(GTK_TEST_ARTIFACT_DIR) / "gtk-window.png";
  std::filesystem::remove(png);
  const std::string command = std::string("xwd -root -silent -display ") + getenv("DISPLAY") +
                              " | convert xwd:- png:'" + png.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_GT(std::filesystem::file_size(png), 0u);
}

}  // namespace
}  // namespace gtk_test
