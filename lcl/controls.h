// The controls of the widget layer. Each keeps its designed settings as plain
// state and mirrors changes to its platform peer once the peer exists; what
// the user can change (edit text, check mark, selected item) is read back
// from the peer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lcl/classes.h"
#include "lcl/widgetset.h"

enum class TAlign { alNone, alTop, alLeft, alRight };
enum class TAlignment { taLeftJustify, taCenter, taRightJustify };
enum class TTextLayout { tlTop, tlCenter, tlBottom };
enum class TCursor { crDefault, crHandPoint };
enum class TBevelCut { bvNone, bvRaised };
enum class TComboBoxStyle { csDropDown, csDropDownList };

// Colours as 0x00BBGGRR, with the system colour clBtnFace as a marker value.
using TColor = uint32_t;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBtnFace = 0x8000000F;

struct TRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const TRect&) const = default;
};

enum class ControlKind { kForm, kPanel, kLabel, kComboBox, kEdit, kButton, kCheckBox };

class TControl : public TComponent {
 public:
  TControl(TComponent* owner, ControlKind kind) : TComponent(owner), kind_(kind) {}

  ControlKind Kind() const { return kind_; }
  std::string Name;
  TControl* Parent = nullptr;
  TRect Bounds;  // relative to the parent's client area (forms: the screen)
  TAlign Align = TAlign::alNone;
  int TabOrder = -1;  // position in the Tab sequence; -1 takes no focus

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Caption of labels, buttons, check boxes and forms; text of edit fields.
  std::string Text() const;
  void SetText(const std::string& text);

  TNotifyEvent OnClick;
  // Called by the peer when the user clicks; goes through the application's
  // default exception handling.
  void Click();

  lcl::ControlPeer* Peer() const { return peer_.get(); }
  void CreatePeer(lcl::Widgetset& widgetset);

 private:
  ControlKind kind_;
  bool enabled_ = true;
  std::string text_;
  std::unique_ptr<lcl::ControlPeer> peer_;
};

class TPanel : public TControl {
 public:
  explicit TPanel(TComponent* owner) : TControl(owner, ControlKind::kPanel) {}
  TBevelCut BevelOuter = TBevelCut::bvRaised;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner) : TControl(owner, ControlKind::kLabel) {}
  TAlignment Alignment = TAlignment::taLeftJustify;
  TTextLayout Layout = TTextLayout::tlTop;
  TColor FontColor = clDefault;
  TColor Color = clDefault;
  bool Transparent = true;
  TCursor Cursor = TCursor::crDefault;
};

class TButton : public TControl {
 public:
  explicit TButton(TComponent* owner) : TControl(owner, ControlKind::kButton) {}
};

class TEdit : public TControl {
 public:
  explicit TEdit(TComponent* owner) : TControl(owner, ControlKind::kEdit) {}
};

class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TComponent* owner) : TControl(owner, ControlKind::kCheckBox) {}
  bool Checked() const;
  void SetChecked(bool checked);

 private:
  bool checked_ = false;
};

// The item list of a combo box, with the list operations the program uses.
class TComboBox;
class TStrings {
 public:
  explicit TStrings(TComboBox& box) : box_(box) {}
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int index) const { return items_.at(index); }
  // Replaces the items with those of a comma text (see CommaTextItems).
  void SetCommaText(const std::string& text);
  // Removes one item; an index outside the list does nothing.
  void Delete(int index);
  void Clear();
  const std::vector<std::string>& Items() const { return items_; }

 private:
  void Changed();
  TComboBox& box_;
  std::vector<std::string> items_;
};

class TComboBox : public TControl {
 public:
  explicit TComboBox(TComponent* owner) : TControl(owner, ControlKind::kComboBox), Items(*this) {}
  TComboBoxStyle Style = TComboBoxStyle::csDropDown;
  int ItemHeight = 0;
  TStrings Items;

  int ItemIndex() const;
  void SetItemIndex(int index);
  // Removes every item and empties the shown text.
  void Clear();
  // The text of the item at ItemIndex, or empty when none is selected.
  std::string SelectedText() const;

 private:
  friend class TStrings;
  int item_index_ = -1;
};
