// Panels, buttons, edit fields, check boxes and combo boxes.
#include "lcl/gtk/peers.h"
#include "lcl/gtk/text.h"

namespace lcl::gtk {

// ---- panel: a fixed container; without a bevel nothing of it is drawn ----

PanelPeer::PanelPeer(TPanel& panel) : WidgetPeer(panel, gtk_fixed_new()) {}

void PanelPeer::PutChild(GtkWidget* child, const TRect& bounds) {
  gtk_fixed_put(GTK_FIXED(Widget()), child, bounds.left, bounds.top);
}

// ---- button ----

ButtonPeer::ButtonPeer(TButton& button) : WidgetPeer(button, gtk_button_new()) {
  Connect(Widget(), "clicked", G_CALLBACK(OnClicked));
}

void ButtonPeer::ShowText(const std::string& utf8) {
  gtk_button_set_label(GTK_BUTTON(Widget()), utf8.c_str());
}

void ButtonPeer::OnClicked(GtkButton* /*button*/, gpointer self) {
  TControl& control = static_cast<ButtonPeer*>(self)->Control();
  Guarded([&] { control.Click(); });
}

// ---- edit field: its text is read back as the UTF-8 bytes GTK holds ----

EditPeer::EditPeer(TEdit& edit) : WidgetPeer(edit, gtk_entry_new()) {
  // Left alone, an entry is at least 150 pixels wide; the designed width
  // (the size request) is to decide.
  gtk_entry_set_width_chars(GTK_ENTRY(Widget()), 1);
}

std::string EditPeer::Text() const {
  return gtk_entry_get_text(GTK_ENTRY(Widget()));
}

void EditPeer::ShowText(const std::string& utf8) {
  gtk_entry_set_text(GTK_ENTRY(Widget()), utf8.c_str());
}

// ---- check box ----

CheckBoxPeer::CheckBoxPeer(TCheckBox& box) : WidgetPeer(box, gtk_check_button_new()) {}

bool CheckBoxPeer::Checked() const {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget()));
}

void CheckBoxPeer::SetChecked(bool checked) {
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Widget()), checked);
}

void CheckBoxPeer::ShowText(const std::string& utf8) {
  gtk_button_set_label(GTK_BUTTON(Widget()), utf8.c_str());
}

// ---- combo box ----

ComboBoxPeer::ComboBoxPeer(TComboBox& box)
    : WidgetPeer(box, box.Style == TComboBoxStyle::csDropDownList
                          ? gtk_combo_box_text_new()
                          : gtk_combo_box_text_new_with_entry()) {
  // GTK greys out an empty list by itself; here only Enabled decides, so an
  // enabled empty list still looks enabled and takes the focus.
  gtk_combo_box_set_button_sensitivity(Box(), GTK_SENSITIVITY_ON);
}

std::string ComboBoxPeer::Text() const {
  if (!gtk_combo_box_get_has_entry(Box())) {
    // The item as it was given, byte for byte.
    const int index = ItemIndex();
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index] : std::string();
  }
  GCharPtr text(gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(Widget())));
  return text ? std::string(text.get()) : std::string();
}

void ComboBoxPeer::SetItems(const std::vector<std::string>& items) {
  GtkComboBoxText* box = GTK_COMBO_BOX_TEXT(Widget());
  gtk_combo_box_text_remove_all(box);
  for (const std::string& item : items)
    gtk_combo_box_text_append_text(box, ValidUtf8(item).c_str());
  items_ = items;
}

int ComboBoxPeer::ItemIndex() const {
  return gtk_combo_box_get_active(Box());
}

void ComboBoxPeer::SetItemIndex(int index) {
  gtk_combo_box_set_active(Box(), index);
}

// A drop-down list shows only its items: a text selects the item it names,
// an empty text selects none, and any other text changes nothing.
void ComboBoxPeer::ShowText(const std::string& utf8) {
  if (gtk_combo_box_get_has_entry(Box())) {
    gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(Box()))), utf8.c_str());
    return;
  }
  if (utf8.empty()) {
    gtk_combo_box_set_active(Box(), -1);
    return;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    if (ValidUtf8(items_[i]) == utf8) {
      gtk_combo_box_set_active(Box(), static_cast<int>(i));
      return;
    }
  }
}

}  // namespace lcl::gtk
