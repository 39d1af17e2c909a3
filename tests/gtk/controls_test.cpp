// Each kind of control: what the program sets reaches the widget, what the
// user changes reads back, and clicks come through.
#include <gdk/gdk.h>

#include "fixture.h"

namespace gtk_test {
namespace {

class ControlsTest : public GtkTest {};

// Reads column 0 of the combo's own model, so the tests compare what the widget holds and not what
// Items says. gtk_tree_model_get hands out a copy of the text, which has to be freed for each row;
// a null cell counts as an empty string. With no rows the loop ends before its first turn.
std::vector<std::string> ComboRows(GtkWidget* combo) {
  std::vector<std::string> rows;
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
       ok = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    rows.emplace_back(text != nullptr ? text : "");
    g_free(text);
  }
  return rows;
}

TEST_F(ControlsTest, DropDownListShowsItemsAndReportsTheSelection) {
  TComboBox& ports = *Form().ports;
  GtkWidget* combo = WidgetOf(ports);
  EXPECT_FALSE(gtk_combo_box_get_has_entry(GTK_COMBO_BOX(combo))) << "no typing in the list";

  // The leading comma makes an empty first item, hence four rows from three port names. Filling
  // the list selects nothing: the index stays -1.
  ports.Items.SetCommaText(",COM1,COM3,COM12");
  EXPECT_EQ(ComboRows(combo), (std::vector<std::string>{"", "COM1", "COM3", "COM12"}));
  EXPECT_EQ(ports.ItemIndex(), -1);

  // The rows after the deleted one move up, so from here index 0 is COM1 and index 2 is COM12.
  ports.Items.Delete(0);
  EXPECT_EQ(ComboRows(combo), (std::vector<std::string>{"COM1", "COM3", "COM12"}));

  ports.SetItemIndex(0);
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), 0);
  EXPECT_EQ(ports.SelectedText(), "COM1");

  // The user picks another port.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 2);
  // The selection was changed on the widget, behind the component's back, and no events are pumped
  // in between: the reads must be right at once.
  EXPECT_EQ(ports.ItemIndex(), 2);
  EXPECT_EQ(ports.SelectedText(), "COM12");
  EXPECT_EQ(ports.Text(), "COM12");

  ports.Clear();
  EXPECT_TRUE(ComboRows(combo).empty());
  EXPECT_EQ(ports.ItemIndex(), -1);
  EXPECT_EQ(ports.Text(), "");
}

TEST_F(ControlsTest, DropDownListTextSelectsTheItemItNames) {
  TComboBox& ports = *Form().ports;
  ports.Items.SetCommaText("COM1,COM3");
  struct Case {
    const char* text;
    int index_before;
    int index_after;
  };
  // With COM1 as row 0 and COM3 as row 1, "COM3" moves the index from -1 to 1, and the empty text
  // clears a selection of 1.
  const Case cases[] = {
      {"COM3", -1, 1}, {"", 1, -1}, {"COM7", 0, 0},  // not an item: nothing changes
  };
  for (const Case& c : cases) {
    // Set anew for each case, so that none depends on where the one before left the selection.
    ports.SetItemIndex(c.index_before);
    ports.SetText(c.text);
    EXPECT_EQ(ports.ItemIndex(), c.index_after) << '"' << c.text << '"';
  }
}

TEST_F(ControlsTest, EditTextTravelsAsUtf8BytesBothWays) {
  TEdit& prefix = *Form().prefix;
  GtkEntry* entry = GTK_ENTRY(WidgetOf(prefix));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(WidgetOf(*Form().delay))), "1000");
  // From no text at all to a character of four UTF-8 bytes; a conversion by character or by code
  // page on the way would change some of them.
  const std::string texts[] = {"", "abc", "Префикс", "\xD0\x9F\xD1\x80", "a\tb", "💡;"};
  for (const std::string& text : texts) {
    prefix.SetText(text);
    EXPECT_EQ(std::string(gtk_entry_get_text(entry)), text);
    EXPECT_EQ(prefix.Text(), text);
    // The user types over it.
    const std::string typed = "ввод " + text;
    gtk_entry_set_text(entry, typed.c_str());
    EXPECT_EQ(prefix.Text(), typed);
  }
}

TEST_F(ControlsTest, CaptionsWithStrayBytesAreShownAndReadBackUnchanged) {
  TButton& open = *Form().open;
  // The bytes FF and FE occur in no valid UTF-8, which GTK demands of its labels. The component
  // therefore has to return the caption byte for byte while the button shows a valid text; how the
  // stray bytes are shown is left open, only the start "Open " is checked.
  const std::string caption = "Open \xFF\xFE";
  open.SetText(caption);
  EXPECT_EQ(open.Text(), caption);
  const char* shown = gtk_button_get_label(GTK_BUTTON(WidgetOf(open)));
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(g_utf8_validate(shown, -1, nullptr));
  EXPECT_TRUE(g_str_has_prefix(shown, "Open "));
}

TEST_F(ControlsTest, EnabledReachesEveryKindOfWidget) {
  DemoForm& form = Form();
  // One control of each kind: list, button, edit, check box, label and panel.
  const std::vector<TControl*> controls = {form.ports, form.open,   form.prefix,
                                           form.crlf,  form.credit, form.fields};
  for (TControl* control : controls) {
    GtkWidget* widget = WidgetOf(*control);
    // gtk_widget_get_sensitive reads the widget's own flag and leaves its parents out, so a result
    // here speaks for this control alone.
    EXPECT_TRUE(gtk_widget_get_sensitive(widget));
    control->SetEnabled(false);
    EXPECT_FALSE(gtk_widget_get_sensitive(widget));
    control->SetEnabled(true);
    EXPECT_TRUE(gtk_widget_get_sensitive(widget));
  }
}

// A form whose controls are disabled and set before their widgets exist.
class PresetForm : public TForm {
 public:
  explicit PresetForm(TComponent* owner) : TForm(owner) {
    Bounds = {10, 10, 200, 100};
    box = &TComponent::Create<TCheckBox>(*this);
    box->Parent = this;
    box->Bounds = {0, 0, 100, 30};
    box->SetChecked(true);
    box->SetEnabled(false);
    list = &TComponent::Create<TComboBox>(*this);
    list->Parent = this;
    list->Bounds = {0, 40, 100, 30};
    list->Style = TComboBoxStyle::csDropDownList;
    list->Items.SetCommaText("A,B");
    // Comes after the items, so that index 1 already names a row, "B".
    list->SetItemIndex(1);
  }
  TCheckBox* box;
  TComboBox* list;
};

TEST_F(ControlsTest, WidgetsStartFromWhatWasSetBeforeTheyExisted) {
  PresetForm* preset = nullptr;
  app_.CreateForm(preset);
  EXPECT_FALSE(gtk_widget_get_sensitive(WidgetOf(*preset->box)));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(WidgetOf(*preset->box))));
  EXPECT_EQ(ComboRows(WidgetOf(*preset->list)), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(preset->list->ItemIndex(), 1);
}

// First the component changes the widget, then the widget the component; a link that worked in one
// direction only would fail one half.
TEST_F(ControlsTest, CheckBoxTicksBothWays) {
  TCheckBox& crlf = *Form().crlf;
  GtkToggleButton* button = GTK_TOGGLE_BUTTON(WidgetOf(crlf));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), "убрать CRLF");
  EXPECT_FALSE(crlf.Checked());
  crlf.SetChecked(true);
  EXPECT_TRUE(gtk_toggle_button_get_active(button));
  gtk_toggle_button_set_active(button, FALSE);  // the user unticks it
  EXPECT_FALSE(crlf.Checked());
}

TEST_F(ControlsTest, MouseClicksReachEnabledButtonsAndTheCreditLabelOnly) {
  DemoForm& form = Form();
  int open_clicks = 0, close_clicks = 0, credit_clicks = 0;
  form.open->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, form.open);
    ++open_clicks;
  };
  form.close->OnClick = [&](TObject*) { ++close_clicks; };
  form.credit->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, form.credit);
    ++credit_clicks;
  };
  form.close->SetEnabled(false);
  // A failed ASSERT inside ShowForm leaves only ShowForm; this wrapper ends the test too, before
  // it clicks on a window that is not there.
  ASSERT_NO_FATAL_FAILURE(ShowForm());

  ClickWithMouse(WidgetOf(*form.open));
  EXPECT_TRUE(PumpUntil([&] { return open_clicks == 1; }));
  ClickWithMouse(WidgetOf(*form.credit));
  EXPECT_TRUE(PumpUntil([&] { return credit_clicks == 1; }));
  // A click that must do nothing gives no condition to wait for, so events are pumped for a fixed
  // time. The other two counters are checked again because the click must not end up at another
  // control either.
  ClickWithMouse(WidgetOf(*form.close));
  PumpFor(300ms);
  EXPECT_EQ(close_clicks, 0);
  EXPECT_EQ(open_clicks, 1);
  EXPECT_EQ(credit_clicks, 1);
}

TEST_F(ControlsTest, CreditLabelLooksLikeALink) {
  DemoForm& form = Form();
  ASSERT_NO_FATAL_FAILURE(ShowForm());
  GtkWidget* box = WidgetOf(*form.credit);
  // The label's peer is a container with the GtkLabel as its child: text and alignment are read
  // from the child, cursor and picture from the container's window.
  GtkLabel* label = GTK_LABEL(gtk_bin_get_child(GTK_BIN(box)));
  EXPECT_STREQ(gtk_label_get_text(label), "tervolin");
  EXPECT_FLOAT_EQ(gtk_label_get_xalign(label), 1.0f);  // right-justified
  EXPECT_FLOAT_EQ(gtk_label_get_yalign(label), 1.0f);  // at the bottom
  EXPECT_FLOAT_EQ(
      gtk_label_get_xalign(GTK_LABEL(gtk_bin_get_child(GTK_BIN(WidgetOf(*form.port_label))))),
      0.5f);

  GdkCursor* cursor = gdk_window_get_cursor(gtk_widget_get_window(box));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(gdk_cursor_get_cursor_type(cursor), GDK_HAND2);
  // Null means that the window has no cursor of its own. The hand must belong to the credit label
  // alone, not to a window it shares with the other label.
  EXPECT_EQ(gdk_window_get_cursor(gtk_widget_get_window(WidgetOf(*form.port_label))), nullptr);

  // The text is blue (clBlue is 0x00BBGGRR), drawn over the window colour.
  lcl::gtk::GObjectPtr<GdkPixbuf> picture(gdk_pixbuf_get_from_window(
      gtk_widget_get_window(box), 0, 0, gtk_widget_get_allocated_width(box),
      gtk_widget_get_allocated_height(box)));
  ASSERT_NE(picture, nullptr);
  GdkPixbuf* shot = picture.get();
  // Thresholds instead of exact colours, since smoothed letter edges mix the text with the
  // background. Pure blue (0, 0, 255) counts as blue; if red and blue were swapped, the text would
  // come out as (255, 0, 0) and count as reddish.
  int blue = 0, reddish = 0;
  const int channels = gdk_pixbuf_get_n_channels(shot);
  // Rows may be padded, so the next row starts a stride further on, not width times channels.
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (p[2] > 150 && p[0] < 100 && p[1] < 100) ++blue;
      if (p[0] > 150 && p[2] < 100) ++reddish;
    }
  }
  EXPECT_GT(blue, 0);
  EXPECT_EQ(reddish, 0);
}

TEST_F(ControlsTest, LabelsAndPanelsTakeNoFocus) {
  DemoForm& form = Form();
  // The credit label takes clicks, yet that must not make it a stop for the Tab key.
  for (TControl* control : std::initializer_list<TControl*>{form.credit, form.status, form.top}) {
    EXPECT_FALSE(gtk_widget_get_can_focus(WidgetOf(*control)));
  }
}

}  // namespace
}  // namespace gtk_test
