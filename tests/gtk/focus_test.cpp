// The keyboard focus across a handler that disables the focused field and
// enables it again, as the refill of the port list does: it stays where the
// user put it, and the next key the user types lands there.
#include "fixture.h"

namespace gtk_test {
namespace {

class FocusTest : public GtkTest {};

TEST_F(FocusTest, StaysInAFieldDisabledAndEnabledAgainWithinOneHandler) {
  DemoForm& form = Form();
  ASSERT_NO_FATAL_FAILURE(ShowForm());
  ASSERT_NO_FATAL_FAILURE(FocusForm());
  GtkWindow* window = FormPeerOf(form).Window();
  const struct {
    const char* what;
    TEdit* field;
  } cases[] = {{"prefix", form.prefix}, {"postfix", form.postfix}};
  for (const auto& c : cases) {
    c.field->SetText("");
    gtk_widget_grab_focus(WidgetOf(*c.field));
    ASSERT_TRUE(PumpUntil([&] { return gtk_window_get_focus(window) == WidgetOf(*c.field); }))
        << c.what;
    // One handler, as the list refill runs it.
    for (TControl* control : std::initializer_list<TControl*>{form.ports, form.open, form.close}) {
      control->SetEnabled(false);
    }
    form.prefix->SetEnabled(false);
    form.postfix->SetEnabled(false);
    form.ports->SetEnabled(true);
    form.open->SetEnabled(true);
    form.prefix->SetEnabled(true);
    form.postfix->SetEnabled(true);
    PumpFor(200ms);
    EXPECT_EQ(gtk_window_get_focus(window), WidgetOf(*c.field)) << c.what;
    PressKeyWithKeyboard("a");
    EXPECT_TRUE(PumpUntil([&] { return c.field->Text() == "a"; }, 2s))
        << c.what << " reads \"" << c.field->Text() << "\", pause \"" << form.delay->Text() << "\"";
    form.close->SetEnabled(true);
  }
}

}  // namespace
}  // namespace gtk_test
