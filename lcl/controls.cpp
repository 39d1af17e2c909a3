/*
 * Keeps a control usable both before and after its platform peer exists. Setters write the field
 * first and then pass the value on; getters prefer the peer, so the field can lag behind what the
 * user has entered. List edits all end in one step that drops the selection and resends the whole
 * list.
 */
#include "lcl/controls.h"

#include "lcl/application.h"
#include "lcl/sysutils.h"

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (peer_) peer_->SetEnabled(enabled);
}

std::string TControl::Text() const {
  return peer_ ? peer_->Text() : text_;
}

void TControl::SetText(const std::string& text) {
  text_ = text;
  if (peer_) peer_->SetText(text);
}

void TControl::Click() {
  if (!enabled_ || !OnClick) return;
  Application->Dispatch([this] { OnClick(this); });
}

void TControl::CreatePeer(lcl::Widgetset& widgetset) {
  peer_ = widgetset.CreatePeer(*this);
}

bool TCheckBox::Checked() const {
  return Peer() ? Peer()->Checked() : checked_;
}

void TCheckBox::SetChecked(bool checked) {
  checked_ = checked;
  if (Peer()) Peer()->SetChecked(checked);
}

void TStrings::SetCommaText(const std::string& text) {
  items_ = CommaTextItems(text);
  Changed();
}

void TStrings::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  Changed();
}

void TStrings::Clear() {
  items_.clear();
  Changed();
}

void TStrings::Changed() {
  // A changed list loses its selection, as a native list box does.
  box_.item_index_ = -1;
  if (box_.Peer()) box_.Peer()->SetItems(items_);
}

int TComboBox::ItemIndex() const {
  return Peer() ? Peer()->ItemIndex() : item_index_;
}

void TComboBox::SetItemIndex(int index) {
  // With three items, 0 to 2 are kept and 3 becomes -1, meaning no selection.
  if (index < -1 || index >= Items.Count()) index = -1;
  item_index_ = index;
  if (Peer()) Peer()->SetItemIndex(index);
}

void TComboBox::Clear() {
  Items.Clear();
  SetItemIndex(-1);
  // Text is stored apart from the items, so emptying the list would not reset text_.
  SetText("");
}

std::string TComboBox::SelectedText() const {
  const int index = ItemIndex();
  return index >= 0 && index < Items.Count() ? Items[index] : std::string();
}
